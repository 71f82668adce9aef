#include "engine/render/RenderSettings.h"

#include "engine/render/RenderSystem.h"

namespace sk {

SK_REGISTER_TYPE(RenderSettings);

void RenderSettings::Reflect(Reflector<RenderSettings>& r) {
  r.Field("AmbientColor", &RenderSettings::AmbientColor);
  r.Field("Fog", &RenderSettings::Fog);
  r.Field("FogMode", &RenderSettings::FogMode);
  r.Field("FogColor", &RenderSettings::FogColor);
  r.Field("FogStart", &RenderSettings::FogStart);
  r.Field("FogEnd", &RenderSettings::FogEnd);
  r.Field("FogDensity", &RenderSettings::FogDensity);
  r.Field("SkyTopColor", &RenderSettings::SkyTopColor);
  r.Field("SkyHorizonColor", &RenderSettings::SkyHorizonColor);
  r.Field("SkyGroundColor", &RenderSettings::SkyGroundColor);
  r.Field("DrawSun", &RenderSettings::DrawSun);
  r.Field("ShadowDistance", &RenderSettings::ShadowDistance);
  r.Field("ShadowStrength", &RenderSettings::ShadowStrength);
}

void RenderSettings::OnEnable() {
  if (auto* system = RenderSystem::Current()) system->Register(this);
}

void RenderSettings::OnDisable() {
  if (auto* system = RenderSystem::Current()) system->Unregister(this);
}

void RenderSettings::ApplyTo(FrameSettings& settings) const {
  settings.AmbientColor = AmbientColor;
  settings.Fog = Fog ? FogMode : sk::FogMode::None;
  settings.FogColor = FogColor;
  settings.FogStart = FogStart;
  settings.FogEnd = FogEnd;
  settings.FogDensity = FogDensity;
  settings.SkyTopColor = SkyTopColor;
  settings.SkyHorizonColor = SkyHorizonColor;
  settings.SkyGroundColor = SkyGroundColor;
  settings.DrawSun = settings.DrawSun && DrawSun;
  settings.Shadows.Distance = ShadowDistance;
  settings.Shadows.Strength = ShadowStrength;
}

}  // namespace sk
