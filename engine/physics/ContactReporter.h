#pragma once
// Turns the contact manifolds of a physics step into collision begin / stay / exit and trigger
// enter / exit calls on the components of the objects involved. Pairs are kept per pair of
// colliders, in the order of their instance ids, so the calls come in a reproducible order.
// Internal to the physics module.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/scene/Ref.h"

class btCollisionDispatcher;

namespace sk {

class Collider;
class GameObject;
class Rigidbody;

class ContactReporter {
 public:
  // Reads this step's manifolds and works out which pairs began, continue and ended.
  void Collect(btCollisionDispatcher& dispatcher);
  // Makes the calls worked out by Collect.
  void Dispatch();
  // How many pairs touch now (tests and diagnostics).
  size_t PairCount() const { return pairs_.size(); }

 private:
  enum class Kind { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerExit };
  struct Pair {
    Ref<Collider> A, B;  // A has the lower instance id
    bool Trigger = false;
    bool Seen = false;      // touching in this step
    bool Touching = false;  // reported as touching
    int Points = 0;
    // This step's data, from A's side.
    std::vector<ContactPoint> Contacts;
    Vec3 Impulse{0.0f};
    Vec3 RelativeVelocity{0.0f};
  };
  struct Event {
    Kind What;
    Pair Data;
  };

  // A body's velocity at a point as it was before the solver ran this step.
  static Vec3 VelocityBefore(const Rigidbody* body, const Vec3& point);
  static void Deliver(Kind what, Collider& self, Collider& other, const Collision* collision);
  static void Call(GameObject& object, Kind what, Collider& other, const Collision* collision);
  Collision ViewFrom(const Pair& pair, bool fromA) const;

  std::map<std::pair<uint64_t, uint64_t>, Pair> pairs_;
  std::vector<Event> events_;
};

}  // namespace sk
