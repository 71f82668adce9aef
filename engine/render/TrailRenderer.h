#pragma once
// A trail left behind by its object (skid marks, light streaks): while Emitting, the object's
// world position is recorded every MinVertexDistance metres; each point stays where it was
// laid in the world and disappears Time seconds (game time) after it was laid, so the trail
// follows the object and fades out behind it. The newest end always reaches the object.
#include <deque>
#include <utility>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Types.h"
#include "engine/data/AssetRef.h"
#include "engine/render/RenderEnumNames.h"
#include "engine/render/Texture.h"
#include "engine/render/device/ParticleBatch.h"
#include "engine/render/device/Ribbon.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

enum class TrailAlignment {
  View,         // the strip turns to face the camera
  TransformUp,  // the strip lies flat across the object's up axis (marks on the road)
};

template <>
struct EnumNames<TrailAlignment> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, TrailAlignment> Names[] = {{"View", TrailAlignment::View},
                                                                     {"TransformUp", TrailAlignment::TransformUp}};
};

class TrailRenderer : public Component {
 public:
  float Time = 5.0f;          // seconds a point is shown
  float Width = 1.0f;         // metres at the newest end
  AnimationCurve WidthCurve;  // multiplier from the newest (0) to the oldest (1) end; no keys: 1
  sk::Color Color{1.0f};
  bool FadeOut = true;             // alpha falls to 0 toward the oldest end
  float MinVertexDistance = 0.1f;  // metres between recorded points
  bool Emitting = true;            // false: no new points; the old ones still fade
  TrailAlignment Alignment = TrailAlignment::View;
  AssetRef<Texture> TrailTexture;  // "Texture" in the data; none: white
  BlendMode Blend = BlendMode::Alpha;

  // Removes every point (a trail taken from a pool starts clean).
  void Clear();
  // Points laid and still shown, oldest first (world positions).
  int PositionCount() const { return static_cast<int>(points_.size()); }
  Vec3 GetPosition(int index) const { return points_.at(static_cast<size_t>(index)).Position; }

  // This frame's strip (the render system draws it); false when there is nothing to draw.
  bool BuildRibbon(std::vector<RibbonPoint>& out, Vec3& normal) const;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  static void Reflect(Reflector<TrailRenderer>& r);

 private:
  struct Point {
    Vec3 Position;
    float Laid;  // game time
  };
  void Expire(float now);

  std::deque<Point> points_;
};

}  // namespace sk
