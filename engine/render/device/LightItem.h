#pragma once
// A point or spot light for this frame (street lamps, headlights). The sun is part of the
// frame settings. A frame uses at most RenderDevice::MaxLights of them: the strongest near
// the camera.
#include "engine/core/Types.h"

namespace sk {

enum class LightType { Point, Spot };

struct LightItem {
  LightType Type = LightType::Point;
  Vec3 Position{0.0f};
  Vec3 Direction{0.0f, 0.0f, 1.0f};  // spot lights shine along it
  Color LightColor{1.0f};
  float Intensity = 1.0f;
  float Range = 10.0f;           // metres; the light fades to nothing there
  float SpotAngle = 30.0f;       // full cone, degrees
  float InnerSpotAngle = 20.0f;  // full cone of full strength, degrees
};

}  // namespace sk
