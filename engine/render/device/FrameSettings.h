#pragma once
// Everything a frame needs besides what is drawn: the camera, how the screen is cleared,
// the sky, fog, the sun and its shadow.
#include <cstdint>

#include "engine/core/Types.h"
#include "engine/render/CameraView.h"

namespace sk {

enum class ClearMode {
  Sky,         // the sky gradient behind everything
  SolidColor,  // ClearColor behind everything
  DepthOnly,   // keep the colour of the previous camera, clear depth (overlay cameras)
  Nothing,
};

enum class FogMode { None, Linear, Exponential, ExponentialSquared };

struct ShadowSettings {
  bool Enabled = true;       // still off when the quality level has no shadows
  float Distance = 0.0f;     // metres; 0: the quality level's distance
  int Resolution = 0;        // texels; 0: the quality level's resolution
  float Strength = 1.0f;     // 0: shadows invisible, 1: only ambient light in the shadow
  float DepthBias = 0.002f;  // in light-space depth units
  float NormalBias = 1.5f;   // in shadow-map texels, along the surface normal
};

struct FrameSettings {
  CameraView Camera;
  // The field of view used for culling only; 0: the camera's. Bent-world scenes cull with a
  // wide view so geometry the bend pulls into sight is not dropped.
  float CullingFieldOfView = 0.0f;
  uint32_t CullingMask = 0xFFFFFFFFu;  // layers this camera draws

  ClearMode Clear = ClearMode::Sky;
  Color ClearColor{0.19f, 0.30f, 0.47f, 1.0f};
  Color SkyTopColor{0.25f, 0.45f, 0.80f, 1.0f};
  Color SkyHorizonColor{0.75f, 0.82f, 0.90f, 1.0f};
  Color SkyGroundColor{0.35f, 0.33f, 0.30f, 1.0f};
  bool DrawSun = true;  // a disc in the sky in the sun's direction

  FogMode Fog = FogMode::None;
  Color FogColor{0.75f, 0.82f, 0.90f, 1.0f};
  float FogStart = 50.0f;     // Linear
  float FogEnd = 400.0f;      // Linear
  float FogDensity = 0.005f;  // Exponential, ExponentialSquared

  Vec3 SunDirection{-0.3f, -0.8f, 0.5f};  // the way the light travels (normalised by the device)
  Color SunColor{1.0f, 0.96f, 0.88f, 1.0f};
  float SunIntensity = 1.0f;
  Color AmbientColor{0.35f, 0.38f, 0.45f, 1.0f};
  ShadowSettings Shadows;
};

}  // namespace sk
