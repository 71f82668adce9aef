/*
 * Compares the contacts of one physics step with those of the step before and calls the components
 * concerned. Collect merges Bullet's contact points into one entry per pair of colliders, then
 * turns changes of state into events. Dispatch resolves the events' colliders again and hands each
 * side its own view through Deliver and Call. It has to run before the next Collect, which resets
 * or erases the entries that events point to.
 */
#include "engine/physics/ContactReporter.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Guard.h"
#include "engine/scene/Phase.h"

namespace sk {

using namespace bullet;

namespace {

// Points of a manifold further apart than this do not count as touching (m).
constexpr float ContactSlop = 0.005f;

// Asleep: a body that moves by itself (not kinematic) and that the physics has put to rest.
// A static side (no body) counts as asleep.
bool Resting(const Rigidbody* body) { return !body || (!body->IsKinematic() && body->IsSleeping()); }

}  // namespace

// A static side gives zero, and a kinematic body is asked for its present velocity. Other bodies
// use the saved values: with no linear speed, a spin of (0,0,2) and a point 1 m along x from the
// centre of mass, the result is (0,2,0).
Vec3 ContactReporter::VelocityBefore(const Rigidbody* body, const Vec3& point) {
  if (!body) return Vec3(0.0f);
  if (body->IsKinematic()) return body->GetPointVelocity(point);
  return body->preVelocity_ + glm::cross(body->preAngularVelocity_, point - body->preCom_);
}

void ContactReporter::Collect(btCollisionDispatcher& dispatcher) {
  // Entries outlive the step and only its results are reset. Touching stays, since the second half
  // compares it with Seen to tell a begin from a continue.
  for (auto& [key, pair] : pairs_) {
    pair.Seen = false;
    pair.FromA.Contacts.clear();
    pair.FromA.Impulse = Vec3(0.0f);
    pair.FromA.RelativeVelocity = Vec3(0.0f);
    pair.Points = 0;
  }
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    const int count = manifold->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      Collider* c0 = PhysicsWorld::ColliderOf(o0, point.m_index0);
      Collider* c1 = PhysicsWorld::ColliderOf(o1, point.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->isTrigger_ || c1->isTrigger_;
      const float distance = static_cast<float>(point.getDistance());
      // A gap of 0.003 m still counts between two solid colliders, but not when either is a
      // trigger, which needs a distance of zero or less.
      if (distance > (trigger ? 0.0f : ContactSlop)) continue;
      const Rigidbody* b0 = c0->attached_;
      const Rigidbody* b1 = c1->attached_;
      // Solid pairs need at least one body that is not kinematic. Static against kinematic is
      // dropped here, while triggers report it.
      if (!trigger && !(b0 && !b0->isKinematic_) && !(b1 && !b1->isKinematic_)) continue;

      // Ordering by id gives a pair one key whichever way round Bullet lists the objects: ids 7
      // and 3 set flip and give the key (3, 7), with c1 as A.
      const bool flip = c0->InstanceId() > c1->InstanceId();
      const auto key = flip ? std::make_pair(c1->InstanceId(), c0->InstanceId())
                            : std::make_pair(c0->InstanceId(), c1->InstanceId());
      auto [it, inserted] = pairs_.try_emplace(key);
      Pair& pair = it->second;
      if (inserted) {
        pair.A = flip ? c1 : c0;
        pair.B = flip ? c0 : c1;
        pair.Trigger = trigger;
        pair.FromA.ThisCollider = pair.A;
        pair.FromA.OtherCollider = pair.B;
      }
      pair.Seen = true;
      if (trigger) continue;

      // Bullet's normal points from object 1 towards object 0; A's view flips it if A is 1.
      const float sign = flip ? -1.0f : 1.0f;
      const Vec3 normal = ToVec3(point.m_normalWorldOnB) * sign;
      const Vec3 where = (ToVec3(point.getPositionWorldOnA()) + ToVec3(point.getPositionWorldOnB())) * 0.5f;
      const Vec3 impulseOn0 = ToVec3(point.m_normalWorldOnB * point.m_appliedImpulse +
                                     point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                     point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2);
      // Velocity of the other side as seen from object 0: if that falls at (0,-3,0) onto something
      // at rest, this is (0,3,0).
      const Vec3 relativeFor0 = VelocityBefore(b1, where) - VelocityBefore(b0, where);
      ContactPoint& contact = pair.FromA.Contacts.emplace_back();
      contact.Point = where;
      contact.Normal = normal;
      contact.Separation = distance;
      contact.ThisCollider = pair.A;
      contact.OtherCollider = pair.B;
      pair.FromA.Impulse += impulseOn0 * sign;
      pair.FromA.RelativeVelocity += relativeFor0 * sign;
      ++pair.Points;
    }
  }

  events_.clear();
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& pair = it->second;
    // The velocity becomes a mean over the points while the impulse stays a sum. Trigger pairs
    // have no points, so the check also avoids dividing by zero.
    if (pair.Points > 0) pair.FromA.RelativeVelocity /= static_cast<float>(pair.Points);
    if (pair.Seen) {
      const bool began = !pair.Touching;
      pair.Touching = true;
      if (pair.Trigger) {
        // The pointer stays good as the loop goes on, since a std::map does not move its nodes
        // when others are erased.
        if (began) events_.push_back({Kind::TriggerEnter, pair.A, pair.B, true, &pair});
      } else if (began) {
        events_.push_back({Kind::CollisionEnter, pair.A, pair.B, false, &pair});
      } else {
        // Two bodies at rest on each other (or one on the ground), both asleep: nothing to say
        // until one wakes.
        const Collider* a = pair.A.Get();
        const Collider* b = pair.B.Get();
        if (!(a && b && Resting(a->attached_) && Resting(b->attached_)))
          events_.push_back({Kind::CollisionStay, pair.A, pair.B, false, &pair});
      }
      ++it;
    } else {
      if (pair.Touching)
        events_.push_back(
            {pair.Trigger ? Kind::TriggerExit : Kind::CollisionExit, pair.A, pair.B, pair.Trigger, nullptr});
      it = pairs_.erase(it);
    }
  }
}

// A collider with a body is represented by the body's object, one without by its own. This runs
// just before a delivery, because earlier calls may have changed the attachment.
void ContactReporter::SetOther(Collision& view) {
  view.OtherRigidbody = nullptr;
  view.OtherGameObject = nullptr;
  if (Collider* other = view.OtherCollider.Get()) {
    view.OtherRigidbody = other->attached_;
    view.OtherGameObject = other->attached_ ? &other->attached_->GetGameObject() : &other->GetGameObject();
  }
}

// Points and separations hold for both sides and are copied; whatever has a direction is negated.
// The other side's body and object are not filled in here, so SetOther has to follow.
void ContactReporter::Flip(const Collision& fromA, Collision& out) {
  out.ThisCollider = fromA.OtherCollider;
  out.OtherCollider = fromA.ThisCollider;
  out.Contacts = fromA.Contacts;
  for (ContactPoint& p : out.Contacts) {
    p.Normal = -p.Normal;
    std::swap(p.ThisCollider, p.OtherCollider);
  }
  out.Impulse = -fromA.Impulse;
  out.RelativeVelocity = -fromA.RelativeVelocity;
}

namespace {

// The table is indexed by the value of Kind, so both must keep the same order: TriggerEnter is 3
// and picks PhaseTriggerEnter.
uint32_t PhaseOf(int what) {
  static constexpr uint32_t Phases[] = {PhaseCollisionEnter, PhaseCollisionStay, PhaseCollisionExit, PhaseTriggerEnter,
                                        PhaseTriggerExit};
  return Phases[what];
}

}  // namespace

bool ContactReporter::Handles(const GameObject& object, uint32_t phase) {
  for (const auto& c : object.Components())
    if (c->Phases() & phase) return true;
  return false;
}

// Asked before a report is prepared, so a side without listeners costs no Flip and no copy of the
// contacts.
bool ContactReporter::Heard(Kind what, const Collider& self) {
  const uint32_t phase = PhaseOf(static_cast<int>(what));
  if (Handles(self.GetGameObject(), phase)) return true;
  return self.attached_ && &self.attached_->GetGameObject() != &self.GetGameObject() &&
         Handles(self.attached_->GetGameObject(), phase);
}

void ContactReporter::Dispatch() {
  // The calls may change the world: work from the list made above. The pairs themselves change
  // only in the next Collect.
  std::vector<Event> events = std::move(events_);
  events_.clear();
  Collision view;  // B's side, or an end's report; its room is reused
  for (const Event& event : events) {
    Collider* a = event.A.Get();
    Collider* b = event.B.Get();
    if (!a || !b) continue;
    if (event.Trigger) {
      if (Heard(event.What, *a)) Deliver(event.What, *a, *b, nullptr);
      // Both handles are read again, as A's components may have destroyed either collider.
      if ((a = event.A.Get()) && (b = event.B.Get()) && Heard(event.What, *b)) Deliver(event.What, *b, *a, nullptr);
      continue;
    }
    const bool ended = event.What == Kind::CollisionExit;
    if (Heard(event.What, *a)) {
      if (ended) {
        view = Collision();
        view.ThisCollider = event.A;
        view.OtherCollider = event.B;
        SetOther(view);
        Deliver(event.What, *a, *b, &view);
      } else {
        // A's side is the pair's own report, handed over as it is.
        Collision& fromA = const_cast<Pair*>(event.Data)->FromA;
        SetOther(fromA);
        Deliver(event.What, *a, *b, &fromA);
      }
    }
    if (!(a = event.A.Get()) || !(b = event.B.Get()) || !Heard(event.What, *b)) continue;
    if (ended) {
      view = Collision();
      view.ThisCollider = event.B;
      view.OtherCollider = event.A;
    } else {
      Flip(event.Data->FromA, view);
    }
    SetOther(view);
    Deliver(event.What, *b, *a, &view);
  }
}

// The collider's own object hears first, then its body's object if that is a different one. The
// second call is dropped if that object or the other collider has gone by then.
void ContactReporter::Deliver(Kind what, Collider& self, Collider& other, const Collision* collision) {
  Ref<GameObject> own = &self.GetGameObject();
  Ref<GameObject> body = self.attached_ ? &self.attached_->GetGameObject() : nullptr;
  Ref<Collider> otherRef = &other;
  if (GameObject* o = own.Get()) Call(*o, what, other, collision);
  if (GameObject* o = body.Get(); o && o != own.Get() && otherRef) Call(*o, what, other, collision);
}

void ContactReporter::Call(GameObject& object, Kind what, Collider& other, const Collision* collision) {
  // Only the components that handle the moment, held by handle: a call may destroy the others.
  const uint32_t phase = PhaseOf(static_cast<int>(what));
  Ref<Component> handlers[8];
  std::vector<Ref<Component>> more;
  size_t count = 0;
  // The list is complete before the first call, so components added by a handler do not hear this
  // event. Eight fit in the array; a tenth handler has index 9 and is read from more[1].
  for (const auto& c : object.Components()) {
    if (!(c->Phases() & phase)) continue;
    if (count < std::size(handlers))
      handlers[count] = c.get();
    else
      more.emplace_back(c.get());
    ++count;
  }
  Ref<Collider> otherRef = &other;
  for (size_t i = 0; i < count; ++i) {
    Component* c = i < std::size(handlers) ? handlers[i].Get() : more[i - std::size(handlers)].Get();
    // Checked anew for each handler, because the one before may have destroyed or disabled this
    // component.
    if (!c || !c->IsActiveAndEnabled() || !otherRef) continue;
    switch (what) {
      case Kind::CollisionEnter:
        Guarded(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(*collision); });
        break;
      case Kind::CollisionStay:
        Guarded(c, "OnCollisionStay", [&] { c->OnCollisionStay(*collision); });
        break;
      case Kind::CollisionExit:
        Guarded(c, "OnCollisionExit", [&] { c->OnCollisionExit(*collision); });
        break;
      case Kind::TriggerEnter:
        Guarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
        break;
      case Kind::TriggerExit:
        Guarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
        break;
    }
  }
}

}  // namespace sk
