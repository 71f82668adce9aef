#include "engine/physics/Joint.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace sk {

void Joint::Reflect(Reflector<Joint>& r) {
  r.Field("ConnectedBody", &Joint::connectedBody_);
  r.Field("Anchor", &Joint::anchor_);
  r.Field("Axis", &Joint::axis_);
  r.Field("AutoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor_);
  r.Field("ConnectedAnchor", &Joint::connectedAnchor_);
  r.Field("BreakForce", &Joint::breakForce_);
  r.Field("BreakTorque", &Joint::breakTorque_);
  r.Field("EnableCollision", &Joint::enableCollision_);
}

Joint::~Joint() {
  if (world_) world_->RemoveJoint(this);
}

void Joint::OnEnable() {
  if (broken_) return;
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
    if (bodyA_) bodyA_->WakeUp();
    if (bodyB_) bodyB_->WakeUp();
  }
}

void Joint::Rebuild() {
  if (world_) world_->JointChanged(this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  anchorResolved_ = false;
  Rebuild();
}

void Joint::SetAnchor(const Vec3& localAnchor) {
  anchor_ = localAnchor;
  anchorResolved_ = false;
  Rebuild();
}

void Joint::SetAxis(const Vec3& localAxis) {
  axis_ = localAxis;
  Rebuild();
}

void Joint::SetAutoConfigureConnectedAnchor(bool automatic) {
  autoConfigureConnectedAnchor_ = automatic;
  anchorResolved_ = false;
  Rebuild();
}

void Joint::SetConnectedAnchor(const Vec3& anchor) {
  connectedAnchor_ = anchor;
  Rebuild();
}

void Joint::SetBreakForce(float force) { breakForce_ = std::fabs(force); }
void Joint::SetBreakTorque(float torque) { breakTorque_ = std::fabs(torque); }

void Joint::SetEnableCollision(bool enable) {
  enableCollision_ = enable;
  Rebuild();
}

}  // namespace sk
