#pragma once
// PhysicsWorld: the engine module that owns the Bullet dynamics world. Each physics step
// (OnFixedStep, after every FixedUpdate) it:
//   1. places newly enabled bodies, colliders, joints and wheels, rebuilds changed shapes, and
//      teleports bodies whose transforms game code moved;
//   2. runs the physics wheels' sub-steps, which integrate the pull of gravity and forces on the
//      vehicle's body along with the tyres, so the tyres see (and can cancel) this step's pull
//      before anything moves;
//   3. steps Bullet once by the fixed step (no sub-stepping of its own);
//   4. breaks joints loaded past their limits, writes the bodies' poses back to their transforms;
//   5. reports collisions (begin / stay / exit) and triggers (enter / exit) to the components of
//      the objects involved, then OnJointBreak for joints that broke.
//
// Layers 0..31 collide pairwise according to a matrix (all pairs by default). Ray casts take a
// layer mask (bit n = layer n) and skip triggers unless asked.
//
// Bullet must be built with the precision of this program's btScalar; the world checks the
// loaded library when it is made (BulletPrecision.h) and refuses to run otherwise.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Types.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/EngineModule.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
struct btOverlapFilterCallback;

namespace sk {

class Rigidbody;
class Collider;
class Joint;
class PhysicsWheel;
class ContactReporter;
class WheelSolver;

class PhysicsWorld : public EngineModule {
 public:
  static constexpr uint32_t AllLayers = 0xFFFFFFFFu;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of the running engine, or null when there is none.
  static PhysicsWorld* Current();

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(const Vec3& gravity);

  // --- layers ------------------------------------------------------------------------------------
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool GetLayerCollision(int layerA, int layerB) const;
  // The layers that collide with the given one, as a mask.
  uint32_t CollisionMask(int layer) const;

  // --- queries -----------------------------------------------------------------------------------
  // Queries see bodies where the last physics step left them (moves of their transforms by game
  // code are taken up at the next step) and colliders added or changed since then.
  // The closest hit along the ray within maxDistance on the masked layers. direction need not
  // be unit length. A ray that starts inside a box or sphere does not hit it. hit is filled only
  // on a hit.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
               bool hitTriggers = false);
  // The first surface a sphere of the given radius touches when swept along the direction.
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, uint32_t layerMask,
                  RaycastHit& hit, bool hitTriggers = false);
  // Colliders overlapping the sphere, in creation order.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, uint32_t layerMask, bool hitTriggers = false);

  // --- stepping ----------------------------------------------------------------------------------
  void OnFixedStep() override;
  // One physics step of dt seconds (OnFixedStep passes the engine's fixed step).
  void Simulate(float dt);
  uint64_t StepCount() const { return steps_; }
  // Applies pending placements and rebuilds now; queries and readings do it themselves.
  void Flush();
  // Bullet's world, for code that puts Bullet objects of its own beside ours (benchmarks).
  btDiscreteDynamicsWorld& BulletWorld() { return *world_; }
  // The wheels registered, in registration order (debug drawing).
  const std::vector<PhysicsWheel*>& Wheels() const { return wheels_; }

  // For the physics module: the collider behind a Bullet object (and child index of a
  // compound), and the body it moves with; null for objects that are not ours.
  static Collider* ColliderOf(const btCollisionObject* object, int child);
  static Rigidbody* BodyOf(const btCollisionObject* object);

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class Joint;
  friend class PhysicsWheel;
  friend class ContactReporter;
  friend class WheelSolver;
  struct Filter;

  // Registration, called by the components.
  void AddBody(Rigidbody* body);
  void RemoveBody(Rigidbody* body);
  void AddCollider(Collider* collider);
  void RemoveCollider(Collider* collider);
  void ColliderChanged(Collider* collider);
  void AddJoint(Joint* joint);
  void RemoveJoint(Joint* joint);
  void AddWheel(PhysicsWheel* wheel);
  void RemoveWheel(PhysicsWheel* wheel);
  void BodyChanged(Rigidbody* body);
  void JointChanged(Joint* joint);

  // Placement.
  void FlushOnce();
  Rigidbody* OwnerOf(const Collider* collider) const;
  void PlaceCollider(Collider* collider);
  void DetachCollider(Collider* collider);
  void InsertBody(Rigidbody* body);
  void EjectBody(Rigidbody* body);
  void PlaceJoint(Joint* joint);
  void DropConstraint(Joint* joint);
  void PlaceWheel(PhysicsWheel* wheel);
  void DetachWheel(PhysicsWheel* wheel);
  void DropJointsOf(Rigidbody* body);
  void AddOwnObject(Collider* collider, bool follower);
  void RemoveOwnObject(Collider* collider);
  void UpdateOwnObjectPose(Collider* collider);
  void MarkPending(Collider* collider);
  void MarkPending(Rigidbody* body);
  void MarkPending(Joint* joint);
  void MarkPending(PhysicsWheel* wheel);
  // Drops the contact caches of an object (its compound changed).
  void RefreshPairs(btCollisionObject* object);
  // Puts every object back into the broadphase with its current layer (the matrix changed).
  void RefreshAllLayers();
  void ReinsertBody(Rigidbody* body);
  void ReinsertOwnObject(Collider* collider);

  // Step phases.
  void DetectChanges();
  void ApplyTeleports();
  void RunWheels(float dt);
  void CheckJoints();
  void WriteBack();
  void DispatchJointBreaks();

  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  uint32_t layerMasks_[32];
  uint64_t steps_ = 0;

  std::unique_ptr<Filter> filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<ContactReporter> contacts_;
  std::unique_ptr<WheelSolver> wheelSolver_;

  // Everything registered, in registration order (the order Bullet sees them in).
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  std::vector<PhysicsWheel*> wheels_;
  // Waiting for the next flush.
  std::vector<Collider*> pendingColliders_;
  std::vector<Rigidbody*> pendingBodies_;
  std::vector<Joint*> pendingJoints_;
  std::vector<PhysicsWheel*> pendingWheels_;
  bool dirty_ = false;
  // Joints broken this step, with the force that broke them.
  std::vector<std::pair<Joint*, float>> broken_;
};

}  // namespace sk
