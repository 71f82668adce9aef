#pragma once
// Turns the contact manifolds of a physics step into collision begin / stay / exit and trigger
// enter / exit calls on the components of the objects involved. Pairs are kept per pair of
// colliders, in the order of their instance ids, so the calls come in a reproducible order.
// Only components whose type handles a moment hear it, each side's report is built once and
// handed to all of them by reference, and a pair resting with every body in it asleep hears
// no continuing-contact calls until one of them wakes. Internal to the physics module.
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
    // This step's report from A's side (contacts, impulse, relative velocity).
    Collision FromA;
  };
  struct Event {
    Kind What;
    Ref<Collider> A, B;
    bool Trigger = false;
    // The pair's entry for a begin or continue (kept until the next Collect); null for an end,
    // whose pair is gone.
    const Pair* Data = nullptr;
  };

  // A body's velocity at a point as it was before the solver ran this step.
  static Vec3 VelocityBefore(const Rigidbody* body, const Vec3& point);
  // Whether a component of the object the collider reports to (its own, or its body's) handles
  // the moment.
  static bool Heard(Kind what, const Collider& self);
  static bool Handles(const GameObject& object, uint32_t phase);
  static void Deliver(Kind what, Collider& self, Collider& other, const Collision* collision);
  static void Call(GameObject& object, Kind what, Collider& other, const Collision* collision);
  // B's side of a report: the contacts' normals and colliders turned round.
  static void Flip(const Collision& fromA, Collision& out);
  // Fills in the other side's body and object as they are now.
  static void SetOther(Collision& view);

  std::map<std::pair<uint64_t, uint64_t>, Pair> pairs_;
  std::vector<Event> events_;
};

}  // namespace sk
