#pragma once
// Where and how a physics wheel touches the ground in the last physics step.
#include "engine/core/Types.h"
#include "engine/scene/Ref.h"

namespace sk {

class Collider;

struct WheelHit {
  Vec3 Point{0.0f};           // contact point on the ground, world
  Vec3 Normal{0.0f};          // ground normal there
  Vec3 ForwardDir{0.0f};      // the tyre's rolling direction along the ground (steering included)
  Vec3 SidewaysDir{0.0f};     // the tyre's right along the ground
  float Force = 0.0f;         // suspension force pressing the tyre on the ground, N
  float ForwardSlip = 0.0f;   // see PhysicsWheel.h
  float SidewaysSlip = 0.0f;  // see PhysicsWheel.h
  Ref<Collider> HitCollider;
};

}  // namespace sk
