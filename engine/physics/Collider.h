#pragma once
// Collider: the base of every collision shape on an object. Colliders on an object with a
// Rigidbody, and on its descendants that have no body of their own, form that body's compound
// shape; a collider with no body above it is static. A trigger collider pushes nothing and
// reports OnTriggerEnter / OnTriggerExit instead of collisions; ray casts skip it unless asked.
//
// The shape follows the object's transform (position, rotation and scale). Setting a field
// through its setter rebuilds the shape before the next physics step or query.
#include <cstdint>
#include <memory>

#include "engine/core/Types.h"
#include "engine/physics/Aabb.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class btCollisionShape;
class btCollisionObject;

namespace sk {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  const PhysicsMaterial& Material() const { return material_; }
  void SetMaterial(const PhysicsMaterial& material);

  // The body this collider moves with; null while it is static (or not in the world).
  Rigidbody* AttachedRigidbody() const;
  // The world-space box around the shape as the physics sees it now.
  Aabb Bounds() const;
  // Whether the collider currently takes part in the simulation.
  bool InWorld() const { return inWorld_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // A size, radius or trigger flag set by the inspector: the shape is rebuilt.
  void OnFieldsEdited() override;

  static void Reflect(Reflector<Collider>& r);

 protected:
  Collider();
  // The shape in the object's frame, sized with the object's world scale, centred on the
  // collider's own origin (ShapeOrigin). forBody: the shape goes into a dynamic body's compound
  // (only convex shapes work there). Null when the collider cannot build a shape.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool forBody) = 0;
  // Where the shape's origin sits, in the object's local space.
  virtual Vec3 ShapeOrigin() const = 0;
  // The shape's volume at that scale, for sharing a body's mass among its colliders (m³).
  virtual float Volume(const Vec3& scale) const = 0;
  // False for shapes that only work as static geometry (height fields).
  virtual bool CanMoveWithBody() const { return true; }
  // Whether the data the shape was built from changed behind the setters (terrain edits).
  virtual bool SourceChanged() const { return false; }
  // A field changed: the shape is rebuilt before the next physics step or query.
  void MarkShapeDirty();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  friend class ContactReporter;
  friend class WheelSolver;

  bool isTrigger_ = false;
  PhysicsMaterial material_;

  // Physics state, owned by the world while the collider is registered.
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static colliders, triggers on bodies
  Rigidbody* attached_ = nullptr;
  int childIndex_ = -1;  // index in the attached body's compound
  bool inWorld_ = false;
  bool shapeDirty_ = true;
  bool pending_ = false;  // queued for placement at the next flush
  bool builtForBody_ = false;
  bool warnedStatic_ = false;
  Vec3 builtScale_{1.0f};
  Vec3 builtLocalPosition_{0.0f};  // pose relative to the attached body when its compound was built
  Quat builtLocalRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  int builtLayer_ = 0;
  uint64_t recordedChange_ = ~0ull;
};

}  // namespace sk
