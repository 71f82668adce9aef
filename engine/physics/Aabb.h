#pragma once
// An axis-aligned box in world space, kept as its two corners: the bounds of a collider.
#include "engine/core/Types.h"

namespace sk {

struct Aabb {
  Vec3 Min{0.0f};
  Vec3 Max{0.0f};

  Vec3 Center() const { return (Min + Max) * 0.5f; }
  Vec3 Size() const { return Max - Min; }
  Vec3 Extents() const { return (Max - Min) * 0.5f; }
  bool Contains(const Vec3& p) const {
    return p.x >= Min.x && p.y >= Min.y && p.z >= Min.z && p.x <= Max.x && p.y <= Max.y && p.z <= Max.z;
  }
  bool Intersects(const Aabb& o) const {
    return Min.x <= o.Max.x && Max.x >= o.Min.x && Min.y <= o.Max.y && Max.y >= o.Min.y && Min.z <= o.Max.z &&
           Max.z >= o.Min.z;
  }
};

}  // namespace sk
