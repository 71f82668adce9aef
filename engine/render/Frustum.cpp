/*
 * Turns a view-projection matrix into six inward planes and rejects a shape once it lies wholly
 * outside one of them. A default frustum has zero planes, which reject no point or box.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace sk {

Frustum::Frustum(const Mat4& m) {
  // Rows of the matrix (glm is column-major: m[col][row]).
  auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A point is inside when -w <= x <= w, and likewise for y and z; each inequality becomes one
  // plane.
  planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (auto& plane : planes_) {
    // Unit normals make the plane results true distances, which the sphere's radius is compared
    // with.
    float length = glm::length(Vec3(plane));
    if (length > 0.0f) plane /= length;
  }
  for (size_t i = 0; i < planes_.size(); ++i) absNormals_[i] = glm::abs(Vec3(planes_[i]));
}

bool Frustum::Intersects(const Bounds& box) const {
  for (size_t i = 0; i < planes_.size(); ++i) {
    const Vec4& plane = planes_[i];
    const Vec3& a = absNormals_[i];
    // Distance of the box centre against the box's projected radius on the normal.
    float distance = glm::dot(Vec3(plane), box.Center) + plane.w;
    float radius = a.x * box.Extents.x + a.y * box.Extents.y + a.z * box.Extents.z;
    // With distance -1 and radius 2 the box still reaches inside; with -3 and 2 it is out.
    if (distance + radius < 0.0f) return false;
  }
  return true;
}

bool Frustum::Contains(Vec3 point) const {
  for (const auto& plane : planes_)
    if (glm::dot(Vec3(plane), point) + plane.w < 0.0f) return false;
  return true;
}

bool Frustum::IntersectsSphere(Vec3 center, float radius) const {
  for (const auto& plane : planes_)
    if (glm::dot(Vec3(plane), center) + plane.w < -radius) return false;
  return true;
}

}  // namespace sk
