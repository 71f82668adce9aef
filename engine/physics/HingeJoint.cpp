/*
 * Sets up a six-axis Bullet constraint as a hinge: Configure locks every axis but number 3, the
 * turn about the joint's x axis, which gets the limits and spring. The setters store their value
 * and have Reconfigure apply it to a live constraint.
 */
#include "engine/physics/HingeJoint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/core/Mathf.h"
#include "engine/physics/PhysicsWorld.h"

namespace sk {

SK_REGISTER_TYPE(HingeJoint);
SK_REGISTER_TYPE(JointLimits);
SK_REGISTER_TYPE(JointSpring);

void HingeJoint::Reflect(Reflector<HingeJoint>& r) {
  r.Base<Joint>();
  r.Field("UseLimits", &HingeJoint::useLimits_);
  r.Field("Limits", &HingeJoint::limits_);
  r.Field("UseSpring", &HingeJoint::useSpring_);
  r.Field("Spring", &HingeJoint::spring_);
}

HingeJoint::HingeJoint() = default;

void HingeJoint::SetUseLimits(bool use) {
  useLimits_ = use;
  Reconfigure();
}

void HingeJoint::SetLimits(const JointLimits& limits) {
  limits_ = limits;
  Reconfigure();
}

void HingeJoint::SetUseSpring(bool use) {
  useSpring_ = use;
  Reconfigure();
}

void HingeJoint::SetSpring(const JointSpring& spring) {
  spring_ = spring;
  Reconfigure();
}

// Reads 0 while there is no constraint. The transforms are recalculated first, as getAngle returns
// only the last computed value.
float HingeJoint::Angle() const {
  btGeneric6DofSpring2Constraint* c = Constraint();
  if (!c) return 0.0f;
  c->calculateTransforms();
  // Bullet measures the connected body against this one; the hinge reads the other way round.
  return -static_cast<float>(c->getAngle(0)) * Mathf::Rad2Deg;
}

void HingeJoint::Configure(btGeneric6DofSpring2Constraint& c) const {
  for (int i = 0; i < 3; ++i) c.setLimit(i, 0, 0);
  c.setLimit(4, 0, 0);
  c.setLimit(5, 0, 0);
  if (useLimits_) {
    // Swapped limits are put in order first. A range of -30 to 90 degrees then reaches Bullet as
    // -90 to 30, in radians.
    const float lo = std::min(limits_.Min, limits_.Max) * Mathf::Deg2Rad;
    const float hi = std::max(limits_.Min, limits_.Max) * Mathf::Deg2Rad;
    c.setLimit(3, -hi, -lo);  // Bullet's angle is the negative of ours (Angle)
    c.setBounce(3, limits_.Bounciness);
  } else {
    // Bullet treats a lower limit above the upper one as no limit.
    c.setLimit(3, 1, -1);  // free
  }
  c.enableSpring(3, useSpring_);
  if (useSpring_) {
    c.setStiffness(3, spring_.Spring);
    c.setDamping(3, spring_.Damper);
    c.setEquilibriumPoint(3, -spring_.TargetPosition * Mathf::Deg2Rad);
  }
}

}  // namespace sk
