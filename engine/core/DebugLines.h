#pragma once
// The lines of one frame's debug drawing, in world space: what a source of debug drawing
// (the physics world, an AI driver) adds when asked, and what the renderer draws over the
// frame. Shapes are drawn as wire lines; nothing here knows how they are drawn.
#include <vector>

#include "engine/core/Types.h"

namespace sk {

struct DebugLine {
  Vec3 From{0.0f};
  Vec3 To{0.0f};
  Color LineColor{1.0f};
};

class DebugLines {
 public:
  // Upper bound of lines kept in one frame: a scene drawn whole stays drawable, and a source
  // that floods the list (a huge mesh) cannot take the frame's memory. Lines past it are dropped.
  static constexpr size_t MaxLines = 400000;

  void Line(const Vec3& from, const Vec3& to, const Color& color);
  // A ray of the given length along a direction (normalised here; a zero direction draws nothing).
  void Ray(const Vec3& origin, const Vec3& direction, float length, const Color& color);
  // Three short crossed lines through a point, `size` metres long each.
  void Cross(const Vec3& point, float size, const Color& color);
  // A box of half extents `halfSize` around `center`, turned by `rotation`.
  void Box(const Vec3& center, const Vec3& halfSize, const Quat& rotation, const Color& color);
  // A circle in the plane through `center` at right angles to `normal`.
  void Circle(const Vec3& center, const Vec3& normal, float radius, const Color& color, int segments = 24);
  // Three great circles of a sphere.
  void Sphere(const Vec3& center, float radius, const Color& color);

  const std::vector<DebugLine>& Lines() const { return lines_; }
  size_t Count() const { return lines_.size(); }
  // Lines refused since the last Clear because the list was full.
  size_t Dropped() const { return dropped_; }
  // Empties the list but keeps its room for the next frame.
  void Clear();

 private:
  std::vector<DebugLine> lines_;
  size_t dropped_ = 0;
};

}  // namespace sk
