/*
 * Holds the joint's settings and works out its frame as seen from both bodies, for PhysicsWorld to
 * use. Enabling captures that frame and then registers the joint. Later changes to bodies, anchors
 * or axes go through Rebuild, which captures again and notifies the world, while Reconfigure only
 * adjusts a constraint that already exists.
 */
#include "engine/physics/Joint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(Joint);

void Joint::Reflect(Reflector<Joint>& r) {
  r.Field("ConnectedBody", &Joint::connectedBody_);
  r.Field("Anchor", &Joint::anchor_, sk::Range(-1e5, 1e5));
  r.Field("Axis", &Joint::axis_);
  r.Field("AutoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor_);
  r.Field("ConnectedAnchor", &Joint::connectedAnchor_, sk::Range(-1e5, 1e5));
  r.Field("BreakForce", &Joint::breakForce_, sk::NonNegative());
  r.Field("BreakTorque", &Joint::breakTorque_, sk::NonNegative());
  r.Field("EnableCollision", &Joint::enableCollision_);
}

Joint::~Joint() {
  if (world_) world_->RemoveJoint(this);
}

void Joint::OnEnable() {
  // A broken joint stays out of the world even when it is enabled again.
  if (broken_) return;
  CaptureRestPose();
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->AddJoint(this);
}

void Joint::OnDisable() {
  if (world_) world_->RemoveJoint(this);
}

void Joint::OnDestroy() {
  if (world_) world_->RemoveJoint(this);
}

Vec3 Joint::SecondaryAxis() const { return Vec3(0.0f, 1.0f, 0.0f); }

void Joint::Reconfigure() {
  if (constraint_) {
    Configure(*constraint_);
    // A sleeping body would not respond to the new limits or springs until something else woke it.
    if (bodyA_) bodyA_->WakeUp();
    if (bodyB_) bodyB_->WakeUp();
  }
}

void Joint::Rebuild() {
  CaptureRestPose();
  if (world_) world_->JointChanged(this);
}

void Joint::CaptureRestPose() {
  // x along the axis, y along the secondary axis made perpendicular, z across both.
  Vec3 x = glm::length(axis_) > 1e-6f ? glm::normalize(axis_) : Vec3(1, 0, 0);
  Vec3 y = SecondaryAxis();
  y = y - x * glm::dot(x, y);
  // If the secondary axis is parallel to x, nothing is left of it and another direction is needed.
  // For axis (0,1,0) and the default secondary axis, x.y is 1, so y becomes (1,0,0) x (0,1,0) =
  // (0,0,1).
  if (glm::length(y) < 1e-4f) y = std::fabs(x.y) < 0.9f ? glm::cross(Vec3(0, 1, 0), x) : glm::cross(Vec3(1, 0, 0), x);
  y = glm::normalize(y);
  const Quat axes = glm::quat_cast(glm::mat3(x, y, glm::cross(x, y)));

  const Transform& t = GetTransform();
  const Quat rotation = glm::normalize(WorldAxes() ? axes : t.Rotation() * axes);
  const Vec3 anchor = t.TransformPoint(anchor_);
  const Quat toOwn = glm::inverse(t.Rotation());
  // Only the rotation is undone, so the offset keeps its world length: an anchor at (1,0,0) on an
  // unrotated object scaled by 2 gives (2,0,0).
  framePosition_ = toOwn * (anchor - t.Position());
  frameRotation_ = glm::normalize(toOwn * rotation);

  const Rigidbody* other = connectedBody_.Get();
  const Transform* ot = other ? &other->GetTransform() : nullptr;
  // Automatic mode overwrites the stored connected anchor, so switching it off later keeps the
  // last captured value. In manual mode the two anchors may lie apart in the rest pose.
  if (autoConfigureConnectedAnchor_) connectedAnchor_ = ot ? ot->InverseTransformPoint(anchor) : anchor;
  const Vec3 connected = ot ? ot->TransformPoint(connectedAnchor_) : connectedAnchor_;
  if (ot) {
    const Quat toOther = glm::inverse(ot->Rotation());
    connectedFramePosition_ = toOther * (connected - ot->Position());
    connectedFrameRotation_ = glm::normalize(toOther * rotation);
  } else {
    connectedFramePosition_ = connected;
    connectedFrameRotation_ = rotation;
  }
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  Rebuild();
}

void Joint::SetAnchor(const Vec3& localAnchor) {
  anchor_ = localAnchor;
  Rebuild();
}

void Joint::SetAxis(const Vec3& localAxis) {
  axis_ = localAxis;
  Rebuild();
}

void Joint::SetAutoConfigureConnectedAnchor(bool automatic) {
  autoConfigureConnectedAnchor_ = automatic;
  Rebuild();
}

void Joint::SetConnectedAnchor(const Vec3& anchor) {
  connectedAnchor_ = anchor;
  Rebuild();
}

// The sign is dropped, so -50 is stored as 50. No rebuild follows, and the rest pose is kept.
void Joint::SetBreakForce(float force) { breakForce_ = std::fabs(force); }
void Joint::SetBreakTorque(float torque) { breakTorque_ = std::fabs(torque); }

void Joint::SetEnableCollision(bool enable) {
  enableCollision_ = enable;
  Rebuild();
}

}  // namespace sk
