#include "engine/physics/ContactReporter.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Guard.h"

namespace sk {

using namespace bullet;

namespace {

// Points of a manifold further apart than this do not count as touching (m).
constexpr float ContactSlop = 0.005f;

}  // namespace

Vec3 ContactReporter::VelocityBefore(const Rigidbody* body, const Vec3& point) {
  if (!body) return Vec3(0.0f);
  if (body->IsKinematic()) return body->GetPointVelocity(point);
  return body->preVelocity_ + glm::cross(body->preAngularVelocity_, point - body->preCom_);
}

void ContactReporter::Collect(btCollisionDispatcher& dispatcher) {
  for (auto& [key, pair] : pairs_) {
    pair.Seen = false;
    pair.Contacts.clear();
    pair.Impulse = Vec3(0.0f);
    pair.RelativeVelocity = Vec3(0.0f);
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
      if (distance > (trigger ? 0.0f : ContactSlop)) continue;
      const Rigidbody* b0 = c0->attached_;
      const Rigidbody* b1 = c1->attached_;
      if (!trigger && !(b0 && !b0->isKinematic_) && !(b1 && !b1->isKinematic_)) continue;

      const bool flip = c0->InstanceId() > c1->InstanceId();
      const auto key = flip ? std::make_pair(c1->InstanceId(), c0->InstanceId())
                            : std::make_pair(c0->InstanceId(), c1->InstanceId());
      auto [it, inserted] = pairs_.try_emplace(key);
      Pair& pair = it->second;
      if (inserted) {
        pair.A = flip ? c1 : c0;
        pair.B = flip ? c0 : c1;
        pair.Trigger = trigger;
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
      const Vec3 relativeFor0 = VelocityBefore(b1, where) - VelocityBefore(b0, where);
      ContactPoint contact;
      contact.Point = where;
      contact.Normal = normal;
      contact.Separation = distance;
      contact.ThisCollider = pair.A;
      contact.OtherCollider = pair.B;
      pair.Contacts.push_back(contact);
      pair.Impulse += impulseOn0 * sign;
      pair.RelativeVelocity += relativeFor0 * sign;
      ++pair.Points;
    }
  }

  events_.clear();
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& pair = it->second;
    if (pair.Points > 0) pair.RelativeVelocity /= static_cast<float>(pair.Points);
    if (pair.Seen) {
      const bool began = !pair.Touching;
      pair.Touching = true;
      if (pair.Trigger) {
        if (began) events_.push_back({Kind::TriggerEnter, pair});
      } else {
        events_.push_back({began ? Kind::CollisionEnter : Kind::CollisionStay, pair});
      }
      ++it;
    } else {
      if (pair.Touching) events_.push_back({pair.Trigger ? Kind::TriggerExit : Kind::CollisionExit, pair});
      it = pairs_.erase(it);
    }
  }
}

Collision ContactReporter::ViewFrom(const Pair& pair, bool fromA) const {
  Collision c;
  c.ThisCollider = fromA ? pair.A : pair.B;
  c.OtherCollider = fromA ? pair.B : pair.A;
  const float sign = fromA ? 1.0f : -1.0f;
  c.Contacts = pair.Contacts;
  if (!fromA)
    for (ContactPoint& p : c.Contacts) {
      p.Normal = -p.Normal;
      std::swap(p.ThisCollider, p.OtherCollider);
    }
  c.Impulse = pair.Impulse * sign;
  c.RelativeVelocity = pair.RelativeVelocity * sign;
  if (Collider* other = c.OtherCollider.Get()) {
    c.OtherRigidbody = other->attached_;
    c.OtherGameObject = other->attached_ ? &other->attached_->GetGameObject() : &other->GetGameObject();
  }
  return c;
}

void ContactReporter::Dispatch() {
  // The calls may change the world (and this reporter's pairs): work from the list made above.
  std::vector<Event> events = std::move(events_);
  events_.clear();
  for (const Event& event : events) {
    Collider* a = event.Data.A.Get();
    Collider* b = event.Data.B.Get();
    if (!a || !b) continue;
    if (event.Data.Trigger) {
      Deliver(event.What, *a, *b, nullptr);
      if ((a = event.Data.A.Get()) && (b = event.Data.B.Get())) Deliver(event.What, *b, *a, nullptr);
    } else {
      const Collision fromA = ViewFrom(event.Data, true);
      Deliver(event.What, *a, *b, &fromA);
      const Collision fromB = ViewFrom(event.Data, false);
      if ((a = event.Data.A.Get()) && (b = event.Data.B.Get())) Deliver(event.What, *b, *a, &fromB);
    }
  }
}

void ContactReporter::Deliver(Kind what, Collider& self, Collider& other, const Collision* collision) {
  Ref<GameObject> own = &self.GetGameObject();
  Ref<GameObject> body = self.attached_ ? &self.attached_->GetGameObject() : nullptr;
  Ref<Collider> otherRef = &other;
  if (GameObject* o = own.Get()) Call(*o, what, other, collision);
  if (GameObject* o = body.Get(); o && o != own.Get() && otherRef) Call(*o, what, other, collision);
}

void ContactReporter::Call(GameObject& object, Kind what, Collider& other, const Collision* collision) {
  std::vector<Ref<Component>> components;
  components.reserve(object.Components().size());
  for (const auto& c : object.Components()) components.emplace_back(c.get());
  Ref<Collider> otherRef = &other;
  for (const Ref<Component>& ref : components) {
    Component* c = ref.Get();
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
