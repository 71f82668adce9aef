/*
 * Breaks wire shapes into segments that all end up in Line, the one place that appends to the list
 * and enforces MaxLines. Sphere goes through Circle, and the other shapes call Line directly, so a
 * shape that meets the bound can be kept in part. Lines pile up over calls until Clear, which also
 * restarts the dropped count.
 */
#include "engine/core/DebugLines.h"

#include <cmath>

namespace sk {

void DebugLines::Line(const Vec3& from, const Vec3& to, const Color& color) {
  if (lines_.size() >= MaxLines) {
    ++dropped_;
    return;
  }
  lines_.push_back({from, to, color});
}

void DebugLines::Ray(const Vec3& origin, const Vec3& direction, float length, const Color& color) {
  const float norm = glm::length(direction);
  // Written as a negation so that a NaN length is refused as well as a tiny one.
  if (!(norm > 1e-9f)) return;
  Line(origin, origin + direction * (length / norm), color);
}

void DebugLines::Cross(const Vec3& point, float size, const Color& color) {
  const float h = size * 0.5f;
  Line(point - Vec3(h, 0, 0), point + Vec3(h, 0, 0), color);
  Line(point - Vec3(0, h, 0), point + Vec3(0, h, 0), color);
  Line(point - Vec3(0, 0, h), point + Vec3(0, 0, h), color);
}

void DebugLines::Box(const Vec3& center, const Vec3& halfSize, const Quat& rotation, const Color& color) {
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: i = 5 gives (+1, -1, +1).
    const Vec3 signs((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    corners[i] = center + rotation * (signs * halfSize);
  }
  // Corners differing in one bit share an edge: twelve edges.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) Line(corners[i], corners[i | bit], color);
}

void DebugLines::Circle(const Vec3& center, const Vec3& normal, float radius, const Color& color, int segments) {
  const float norm = glm::length(normal);
  if (!(norm > 1e-9f) || segments < 3) return;
  const Vec3 n = normal / norm;
  // Any vector not along the normal gives the circle's first axis.
  const Vec3 helper = std::fabs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  // helper is at least about 25 degrees away from n's line, so this cross product is never near
  // zero when normalised.
  const Vec3 u = glm::normalize(glm::cross(n, helper)) * radius;
  // n has length 1 and is at right angles to u, so v already has the length radius.
  const Vec3 v = glm::cross(n, u);
  Vec3 previous = center + u;
  for (int i = 1; i <= segments; ++i) {
    const float angle = 6.28318530718f * static_cast<float>(i) / static_cast<float>(segments);
    const Vec3 next = center + u * std::cos(angle) + v * std::sin(angle);
    Line(previous, next, color);
    previous = next;
  }
}

void DebugLines::Sphere(const Vec3& center, float radius, const Color& color) {
  Circle(center, Vec3(1, 0, 0), radius, color);
  Circle(center, Vec3(0, 1, 0), radius, color);
  Circle(center, Vec3(0, 0, 1), radius, color);
}

void DebugLines::Clear() {
  lines_.clear();
  dropped_ = 0;
}

}  // namespace sk
