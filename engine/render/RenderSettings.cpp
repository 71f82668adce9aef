/*
 * Connects a scene's look settings to data files and to the frame. Reflect lists the fields by
 * name, enabling and disabling adds the component to the render system or takes it out, and
 * ApplyTo copies the values into a FrameSettings. RenderSystem calls ApplyTo before it fills in
 * the sun, so the sun's own values are laid over these.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/RenderSystem.h"

namespace sk {

SK_REGISTER_TYPE(RenderSettings);

void RenderSettings::Reflect(Reflector<RenderSettings>& r) {
  r.Field("AmbientColor", &RenderSettings::AmbientColor);
  r.Field("Fog", &RenderSettings::Fog);
  r.Field("FogMode", &RenderSettings::FogMode);
  r.Field("FogColor", &RenderSettings::FogColor);
  r.Field("FogStart", &RenderSettings::FogStart, sk::Range(0, 1e6));
  r.Field("FogEnd", &RenderSettings::FogEnd, sk::Range(0, 1e6));
  r.Field("FogDensity", &RenderSettings::FogDensity, sk::Range(0, 100));
  r.Field("SkyTopColor", &RenderSettings::SkyTopColor);
  r.Field("SkyHorizonColor", &RenderSettings::SkyHorizonColor);
  r.Field("SkyGroundColor", &RenderSettings::SkyGroundColor);
  r.Field("DrawSun", &RenderSettings::DrawSun);
  r.Field("SunSize", &RenderSettings::SunSize, sk::Range(0.05, 20));
  r.Field("SunGlow", &RenderSettings::SunGlow, sk::Range(0, 1));
  r.Field("HorizonHaze", &RenderSettings::HorizonHaze, sk::Range(0, 1));
  r.Field("HazeColor", &RenderSettings::HazeColor);
  r.Field("ShadowDistance", &RenderSettings::ShadowDistance, sk::Range(0, 1e5));
  r.Field("ShadowStrength", &RenderSettings::ShadowStrength, sk::Range(0, 1));
}

void RenderSettings::OnEnable() {
  // Without a render system nothing happens here; a system created later adopts the components
  // that are already enabled.
  if (auto* system = RenderSystem::Current()) system->Register(this);
}

void RenderSettings::OnDisable() {
  if (auto* system = RenderSystem::Current()) system->Unregister(this);
}

void RenderSettings::ApplyTo(FrameSettings& settings) const {
  settings.AmbientColor = AmbientColor;
  // The member FogMode hides the enumeration of the same name, hence the sk:: prefix. With Fog off
  // the chosen mode stays in the component but the frame gets None.
  settings.Fog = Fog ? FogMode : sk::FogMode::None;
  settings.FogColor = FogColor;
  settings.FogStart = FogStart;
  settings.FogEnd = FogEnd;
  settings.FogDensity = FogDensity;
  settings.SkyTopColor = SkyTopColor;
  settings.SkyHorizonColor = SkyHorizonColor;
  settings.SkyGroundColor = SkyGroundColor;
  // Combined with the value already there, so this component can switch the disc off but cannot
  // switch it on again.
  settings.DrawSun = settings.DrawSun && DrawSun;
  settings.SunSize = SunSize;
  settings.SunGlow = SunGlow;
  settings.HorizonHaze = HorizonHaze;
  settings.HazeColor = HazeColor;
  // Copied even when 0.
  settings.Shadows.Distance = ShadowDistance;
  settings.Shadows.Strength = ShadowStrength;
}

}  // namespace sk
