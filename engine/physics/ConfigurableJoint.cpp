/*
 * Maps a joint's six motions and their limits onto Bullet's six-axis spring constraint. Configure
 * writes the whole setup, hard stops included, while a soft linear limit is handled by
 * ApplySoftLimit, which switches springs on and off by the current offset. That depends on where
 * the bodies are, so PreStep repeats it. Changes to the axes call Rebuild; changes to motions and
 * limits call Reconfigure.
 */
#include "engine/physics/ConfigurableJoint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace sk {

SK_REGISTER_TYPE(ConfigurableJoint);
SK_REGISTER_TYPE(SoftJointLimit);
SK_REGISTER_TYPE(SoftJointLimitSpring);

void ConfigurableJoint::Reflect(Reflector<ConfigurableJoint>& r) {
  r.Base<Joint>();
  r.Field("SecondaryAxis", &ConfigurableJoint::secondaryAxis_);
  r.Field("ConfiguredInWorldSpace", &ConfigurableJoint::configuredInWorldSpace_);
  r.Field("XMotion", &ConfigurableJoint::xMotion_);
  r.Field("YMotion", &ConfigurableJoint::yMotion_);
  r.Field("ZMotion", &ConfigurableJoint::zMotion_);
  r.Field("AngularXMotion", &ConfigurableJoint::angularXMotion_);
  r.Field("AngularYMotion", &ConfigurableJoint::angularYMotion_);
  r.Field("AngularZMotion", &ConfigurableJoint::angularZMotion_);
  r.Field("LinearLimit", &ConfigurableJoint::linearLimit_);
  r.Field("LinearLimitSpring", &ConfigurableJoint::linearLimitSpring_);
  r.Field("LowAngularXLimit", &ConfigurableJoint::lowAngularXLimit_);
  r.Field("HighAngularXLimit", &ConfigurableJoint::highAngularXLimit_);
  r.Field("AngularYLimit", &ConfigurableJoint::angularYLimit_);
  r.Field("AngularZLimit", &ConfigurableJoint::angularZLimit_);
}

ConfigurableJoint::ConfigurableJoint() = default;

// Any index outside 0 to 4 reads as the angular z axis, and SetMotion treats it the same way.
ConfigurableJointMotion ConfigurableJoint::Motion(int axis) const {
  switch (axis) {
    case 0:
      return xMotion_;
    case 1:
      return yMotion_;
    case 2:
      return zMotion_;
    case 3:
      return angularXMotion_;
    case 4:
      return angularYMotion_;
    default:
      return angularZMotion_;
  }
}

void ConfigurableJoint::SetMotion(int axis, ConfigurableJointMotion motion) {
  switch (axis) {
    case 0:
      xMotion_ = motion;
      break;
    case 1:
      yMotion_ = motion;
      break;
    case 2:
      zMotion_ = motion;
      break;
    case 3:
      angularXMotion_ = motion;
      break;
    case 4:
      angularYMotion_ = motion;
      break;
    default:
      angularZMotion_ = motion;
      break;
  }
  Reconfigure();
}

void ConfigurableJoint::SetSecondaryAxis(const Vec3& localAxis) {
  secondaryAxis_ = localAxis;
  Rebuild();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool world) {
  configuredInWorldSpace_ = world;
  Rebuild();
}

void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& limit) {
  linearLimit_ = limit;
  Reconfigure();
}

void ConfigurableJoint::SetLinearLimitSpring(const SoftJointLimitSpring& spring) {
  linearLimitSpring_ = spring;
  Reconfigure();
}

void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& limit) {
  lowAngularXLimit_ = limit;
  Reconfigure();
}

void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& limit) {
  highAngularXLimit_ = limit;
  Reconfigure();
}

void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& limit) {
  angularYLimit_ = limit;
  Reconfigure();
}

void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit) {
  angularZLimit_ = limit;
  Reconfigure();
}

Vec3 ConfigurableJoint::LinearOffset() const {
  btGeneric6DofSpring2Constraint* c = Constraint();
  if (!c) return Vec3(0.0f);
  // Bullet caches the pivot offset and angles, so they are recomputed from the bodies' transforms
  // before being read. Without a constraint the result is zero.
  c->calculateTransforms();
  return Vec3(c->getRelativePivotPosition(0), c->getRelativePivotPosition(1), c->getRelativePivotPosition(2));
}

Vec3 ConfigurableJoint::Angles() const {
  btGeneric6DofSpring2Constraint* c = Constraint();
  if (!c) return Vec3(0.0f);
  c->calculateTransforms();
  // Bullet measures the connected body against this one; the joint reads the other way round.
  return -Vec3(c->getAngle(0), c->getAngle(1), c->getAngle(2)) * Mathf::Rad2Deg;
}

bool ConfigurableJoint::SoftLimit() const { return linearLimitSpring_.Spring > 0.0f; }

void ConfigurableJoint::PreStep() {
  if (btGeneric6DofSpring2Constraint* c = Constraint()) ApplySoftLimit(*c);
}

void ConfigurableJoint::ApplySoftLimit(btGeneric6DofSpring2Constraint& c) const {
  if (!SoftLimit()) return;
  // Past the slack a spring pulls the offset back to the limit; within it the axis is free.
  const float limit = std::fabs(linearLimit_.Limit);
  c.calculateTransforms();
  for (int i = 0; i < 3; ++i) {
    // Each axis is tested alone, so the slack is a box and not a sphere: with limit 0.5 an offset
    // of (0.4, 0.4, 0) engages no spring, although its length is about 0.57.
    if (Motion(i) != ConfigurableJointMotion::Limited) continue;
    const float offset = static_cast<float>(c.getRelativePivotPosition(i));
    const bool beyond = std::fabs(offset) > limit;
    c.enableSpring(i, beyond);
    if (beyond) {
      c.setStiffness(i, linearLimitSpring_.Spring);
      c.setDamping(i, linearLimitSpring_.Damper);
      // The rest point lies on the limit at the side the offset is on. With limit 0.5, an offset
      // of -0.7 is pulled back to -0.5, not to the center.
      c.setEquilibriumPoint(i, std::copysign(limit, offset));
    }
  }
}

void ConfigurableJoint::Configure(btGeneric6DofSpring2Constraint& c) const {
  const float limit = std::fabs(linearLimit_.Limit);
  for (int i = 0; i < 3; ++i) {
    // Springs start off so that none stays engaged from an earlier setup after the axis is locked,
    // freed or given a hard limit.
    c.enableSpring(i, false);
    switch (Motion(i)) {
      case ConfigurableJointMotion::Locked:
        c.setLimit(i, 0, 0);
        break;
      case ConfigurableJointMotion::Limited:
        if (SoftLimit())
          c.setLimit(i, 1, -1);  // free within the slack; PreStep engages the spring beyond it
        else
          c.setLimit(i, -limit, limit);
        break;
      case ConfigurableJointMotion::Free:
        // Bullet reads a lower limit above the upper one as no limit at all.
        c.setLimit(i, 1, -1);
        break;
    }
    c.setBounce(i, linearLimit_.Bounciness);
  }
  // This comes after the loop, which has just turned the springs off; a joint already past its
  // slack would otherwise have no spring until the next PreStep.
  ApplySoftLimit(c);
  auto angular = [&c](int axis, ConfigurableJointMotion motion, float lowDegrees, float highDegrees, float bounce) {
    switch (motion) {
      case ConfigurableJointMotion::Locked:
        c.setLimit(axis, 0, 0);
        break;
      // Low -20 and high 60 degrees become -60 to 20, then radians. Taking the min and max first
      // lets the two limits be given in either order.
      case ConfigurableJointMotion::Limited:
        // Bullet's angles are the negatives of ours (Angles), so the range is mirrored.
        c.setLimit(axis, -std::max(lowDegrees, highDegrees) * Mathf::Deg2Rad,
                   -std::min(lowDegrees, highDegrees) * Mathf::Deg2Rad);
        break;
      case ConfigurableJointMotion::Free:
        c.setLimit(axis, 1, -1);
        break;
    }
    c.setBounce(axis, bounce);
  };
  // The x axis has two limits but one bounce value in Bullet, so the larger of the two is used.
  angular(3, angularXMotion_, lowAngularXLimit_.Limit, highAngularXLimit_.Limit,
          std::max(lowAngularXLimit_.Bounciness, highAngularXLimit_.Bounciness));
  // The middle angle of the frame's rotation order can only be limited short of a right angle.
  const float y = std::min(std::fabs(angularYLimit_.Limit), 89.0f);
  // A range symmetric about zero is unchanged by the mirroring, so y and z pass plain plus and
  // minus values. A y limit of 120 degrees is held to 89.
  angular(4, angularYMotion_, -y, y, angularYLimit_.Bounciness);
  const float z = std::fabs(angularZLimit_.Limit);
  angular(5, angularZMotion_, -z, z, angularZLimit_.Bounciness);
}

}  // namespace sk
