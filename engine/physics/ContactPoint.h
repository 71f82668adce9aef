#pragma once
// One point of contact between two colliders, as seen from one of them.
#include "engine/core/Types.h"
#include "engine/scene/Ref.h"

namespace sk {

class Collider;

struct ContactPoint {
  Vec3 Point{0.0f};         // world position, midway between the two surfaces
  Vec3 Normal{0.0f};        // unit, pointing from the other collider towards this one
  float Separation = 0.0f;  // distance between the surfaces; negative while they overlap
  Ref<Collider> ThisCollider;
  Ref<Collider> OtherCollider;
};

}  // namespace sk
