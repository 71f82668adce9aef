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
  bool Enabled = true;    // still off when the quality level has no shadows
  float Distance = 0.0f;  // metres; 0: the quality level's distance
  int Resolution = 0;     // texels; 0: the quality level's resolution
  float Strength = 1.0f;  // 0: shadows invisible, 1: only ambient light in the shadow
  // Both in shadow-map texels, so they scale with the map's coverage: a depth offset toward the
  // sun, and an offset of the receiving point along its normal.
  float DepthBias = 0.5f;
  float NormalBias = 0.75f;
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
  bool DrawSun = true;   // a disc in the sky in the sun's direction
  float SunSize = 1.0f;  // the disc's angular radius, degrees
  float SunGlow = 0.4f;  // 0 a bare disc .. 1 a bright halo and a glow in the haze around it
  // A band of haze along the horizon, thickest at it: 0 none .. 1 the horizon hidden in it.
  float HorizonHaze = 0.35f;
  Color HazeColor{0.86f, 0.88f, 0.9f, 1.0f};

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
