#pragma once
// A collision report between two colliders, as delivered to one side of it in
// OnCollisionEnter / OnCollisionStay / OnCollisionExit.
#include <vector>

#include "engine/core/Types.h"
#include "engine/physics/ContactPoint.h"
#include "engine/scene/Ref.h"

namespace sk {

class Collider;
class Rigidbody;
class GameObject;

struct Collision {
  // The contact points of this step (empty in OnCollisionExit).
  std::vector<ContactPoint> Contacts;
  // Total impulse (N·s) the solver applied to this side during the step: normal and friction.
  Vec3 Impulse{0.0f};
  // Velocity of the other side minus this side's at the contacts (m/s), as they were before the
  // step resolved the contact, so a crash reports its closing speed rather than what is left.
  Vec3 RelativeVelocity{0.0f};
  Ref<Collider> ThisCollider;
  Ref<Collider> OtherCollider;
  Ref<Rigidbody> OtherRigidbody;    // the body the other collider belongs to; missing when static
  Ref<GameObject> OtherGameObject;  // the other body's object, else the other collider's

  int ContactCount() const { return static_cast<int>(Contacts.size()); }
  const ContactPoint& GetContact(int index) const { return Contacts.at(static_cast<size_t>(index)); }
};

}  // namespace sk
