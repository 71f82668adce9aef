#pragma once
// The six planes of a view volume, taken from a view-projection matrix (OpenGL clip space,
// perspective or orthographic), for testing boxes against it. Devices use it for camera and
// shadow culling, so visibility is the same with or without a GPU.
#include <array>

#include "engine/core/Types.h"
#include "engine/render/Bounds.h"

namespace sk {

class Frustum {
 public:
  Frustum() = default;  // an empty frustum contains everything
  explicit Frustum(const Mat4& viewProjection);

  // True when any part of the box may be inside (conservative near the corners).
  bool Intersects(const Bounds& box) const;
  bool Contains(Vec3 point) const;
  bool IntersectsSphere(Vec3 center, float radius) const;

  // Plane i as (normal, d) with normal pointing inward: inside when dot(n, p) + d >= 0.
  // Order: left, right, bottom, top, near, far.
  const std::array<Vec4, 6>& Planes() const { return planes_; }

 private:
  std::array<Vec4, 6> planes_{};
  // The planes' normals with every component made positive, for the boxes' projected radius.
  std::array<Vec3, 6> absNormals_{};
};

}  // namespace sk
