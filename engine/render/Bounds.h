#pragma once
// An axis-aligned box, kept as centre and half-size: the bounds of a mesh in its own space,
// or of a renderer in the world.
#include "engine/core/Types.h"

namespace sk {

struct Bounds {
  Vec3 Center{0.0f};
  Vec3 Extents{0.0f};  // half the size on each axis, never negative

  Bounds() = default;
  Bounds(Vec3 center, Vec3 size) : Center(center), Extents(size * 0.5f) {}
  static Bounds FromMinMax(Vec3 min, Vec3 max);

  Vec3 Min() const { return Center - Extents; }
  Vec3 Max() const { return Center + Extents; }
  Vec3 Size() const { return Extents * 2.0f; }
  void SetMinMax(Vec3 min, Vec3 max);

  // Grows the box so that it holds the point / the other box.
  void Encapsulate(Vec3 point);
  void Encapsulate(const Bounds& other);

  bool Contains(Vec3 point) const;
  bool Intersects(const Bounds& other) const;

  // The world-space box around this box after the given transform (the box of its 8 corners).
  Bounds Transformed(const Mat4& matrix) const;
};

}  // namespace sk
