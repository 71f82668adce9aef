#pragma once
// The look of a scene's world: ambient light, fog, the sky gradient with the sun's disc and
// glow, and the haze along the horizon. One per scene; the
// render system uses the first enabled one and falls back to the device defaults without.
#include "engine/render/RenderEnumNames.h"
#include "engine/render/device/FrameSettings.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class RenderSettings : public Component {
 public:
  sk::Color AmbientColor{0.35f, 0.38f, 0.45f, 1.0f};
  bool Fog = false;
  sk::FogMode FogMode = sk::FogMode::Linear;  // used when Fog is on
  sk::Color FogColor{0.75f, 0.82f, 0.90f, 1.0f};
  float FogStart = 50.0f;
  float FogEnd = 400.0f;
  float FogDensity = 0.005f;
  sk::Color SkyTopColor{0.25f, 0.45f, 0.80f, 1.0f};
  sk::Color SkyHorizonColor{0.75f, 0.82f, 0.90f, 1.0f};
  sk::Color SkyGroundColor{0.35f, 0.33f, 0.30f, 1.0f};
  bool DrawSun = true;        // the sun's disc in the sky
  float SunSize = 1.0f;       // its angular radius, degrees
  float SunGlow = 0.4f;       // 0 a bare disc .. 1 a bright halo
  float HorizonHaze = 0.35f;  // 0 a clear horizon .. 1 hidden in haze
  sk::Color HazeColor{0.86f, 0.88f, 0.9f, 1.0f};
  float ShadowDistance = 0.0f;  // metres; 0: the quality level's
  float ShadowStrength = 1.0f;  // 0 invisible .. 1 only ambient in the shadow

  // Copies these values into a frame's settings.
  void ApplyTo(FrameSettings& settings) const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<RenderSettings>& r);
};

}  // namespace sk
