/*
 * Keeps boxes as centre and half-size, going through the min and max corners to build or grow
 * them, while the tests compare centre distances with half-sizes on each axis.
 */
#include "engine/render/Bounds.h"

#include <cmath>

namespace sk {

Bounds Bounds::FromMinMax(Vec3 min, Vec3 max) {
  Bounds result;
  result.SetMinMax(min, max);
  return result;
}

void Bounds::SetMinMax(Vec3 min, Vec3 max) {
  Center = (min + max) * 0.5f;
  // The absolute value lets the corners come in swapped on any axis and still give the same box.
  Extents = glm::abs(max - min) * 0.5f;
}

// A default Bounds is a point at the origin, so growing one also takes in the origin.
void Bounds::Encapsulate(Vec3 point) { SetMinMax(glm::min(Min(), point), glm::max(Max(), point)); }

void Bounds::Encapsulate(const Bounds& other) { SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max())); }

bool Bounds::Contains(Vec3 point) const {
  Vec3 d = glm::abs(point - Center);
  return d.x <= Extents.x && d.y <= Extents.y && d.z <= Extents.z;
}

// Boxes that merely touch count as intersecting.
bool Bounds::Intersects(const Bounds& other) const {
  Vec3 d = glm::abs(other.Center - Center);
  Vec3 reach = Extents + other.Extents;
  return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
}

Bounds Bounds::Transformed(const Mat4& matrix) const {
  // The extents of a transformed box are the absolute linear part applied to the extents.
  Vec3 center = Vec3(matrix * Vec4(Center, 1.0f));
  Vec3 extents{0.0f};
  // matrix[col][row] is glm's column-first order. Extents (1, 1, 0) turned 45 degrees about z give
  // 0.707 + 0.707 = 1.414 on x and y.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) extents[row] += std::abs(matrix[col][row]) * Extents[col];
  Bounds result;
  result.Center = center;
  result.Extents = extents;
  return result;
}

}  // namespace sk
