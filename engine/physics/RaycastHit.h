#pragma once
// What a ray or sphere cast found: the closest surface along it.
#include "engine/core/Types.h"
#include "engine/scene/Ref.h"

namespace sk {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vec3 Point{0.0f};       // world point on the surface (for a sphere cast: the touching point)
  Vec3 Normal{0.0f};      // unit surface normal at the point, facing the cast
  float Distance = 0.0f;  // along the cast from its origin (for a sphere cast: of the sphere's centre)
  Ref<Collider> HitCollider;
  Ref<Rigidbody> HitRigidbody;  // the body the collider belongs to; missing for static colliders

  // The transform of the collider hit (null when nothing was hit).
  Transform* HitTransform() const;
};

}  // namespace sk
