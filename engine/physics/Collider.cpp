/*
 * Ties a collider's life to the physics world: it is added on enable and removed on disable,
 * destroy or destruction. Setters only mark the shape dirty and tell the world, while
 * AttachedRigidbody and Bounds flush the world first so that they answer with pending changes
 * applied.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

using namespace bullet;

SK_REGISTER_TYPE(Collider);
SK_REGISTER_TYPE(PhysicsMaterial);

void Collider::Reflect(Reflector<Collider>& r) {
  r.Field("IsTrigger", &Collider::isTrigger_);
  r.Field("Material", &Collider::material_);
}

Collider::Collider() = default;

Collider::~Collider() {
  if (world_) world_->RemoveCollider(this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Current()) {
    world->AddCollider(this);
  } else {
    Log::Warning("[{0}] collider without a PhysicsWorld in the engine: it collides with nothing", Name());
  }
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(this);
}

void Collider::OnDestroy() {
  if (world_) world_->RemoveCollider(this);
}

void Collider::OnFieldsEdited() {
  MarkShapeDirty();
  // AttachedRigidbody flushes the world, so the edited shape is handled before the body is woken.
  if (Rigidbody* body = AttachedRigidbody()) body->WakeUp();
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  MarkShapeDirty();
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
  material_ = material;
  MarkShapeDirty();
}

void Collider::MarkShapeDirty() {
  // The flag is set even outside a world, where there is nobody to notify.
  shapeDirty_ = true;
  if (world_) world_->ColliderChanged(this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (world_) world_->Flush();
  return attached_;
}

Aabb Collider::Bounds() const {
  if (world_) world_->Flush();
  Aabb box;
  // Without a shape the result is a box of zero size at the object's position, not at the
  // collider's center.
  if (!shape_) {
    box.Min = box.Max = GetTransform().Position();
    return box;
  }
  const Transform& t = GetTransform();
  btVector3 lo, hi;
  shape_->getAabb(ToBt(t.TransformPoint(ShapeOrigin()), t.Rotation()), lo, hi);
  box.Min = ToVec3(lo);
  box.Max = ToVec3(hi);
  return box;
}

Transform* RaycastHit::HitTransform() const {
  Collider* c = HitCollider.Get();
  return c ? &c->GetTransform() : nullptr;
}

}  // namespace sk
