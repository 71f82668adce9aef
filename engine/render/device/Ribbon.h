#pragma once
// A trail ribbon for this frame (skid marks, light trails): a strip through the points with
// a width and colour at each, drawn unlit and blended.
#include <span>

#include "engine/core/Types.h"
#include "engine/render/device/ParticleBatch.h"

namespace sk {

class Texture;

struct RibbonPoint {
  Vec3 Position{0.0f};
  float Width = 1.0f;
  Color PointColor{1.0f};
};

struct Ribbon {
  std::span<const RibbonPoint> Points;     // oldest first; copied at submission
  const Texture* RibbonTexture = nullptr;  // none: white; u runs along the ribbon, v across
  BlendMode Blend = BlendMode::Alpha;
  // Zero: the strip turns to face the camera. Otherwise the strip lies flat across this
  // normal (up for marks on the road).
  Vec3 Normal{0.0f};
  float LiftAlongNormal = 0.01f;  // metres, keeps flat ribbons above the surface they mark
  int Layer = 0;
};

}  // namespace sk
