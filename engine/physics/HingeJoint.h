#pragma once
// A hinge: the two bodies share the anchor and turn relative to each other only about Axis.
// The angle is measured from the rest pose, in degrees, positive by the left-hand rule about
// Axis (the engine's convention).
#include "engine/physics/Joint.h"
#include "engine/physics/JointLimits.h"
#include "engine/physics/JointSpring.h"

namespace sk {

class HingeJoint : public Joint {
 public:
  HingeJoint();

  bool UseLimits() const { return useLimits_; }
  void SetUseLimits(bool use);
  const JointLimits& Limits() const { return limits_; }
  void SetLimits(const JointLimits& limits);
  bool UseSpring() const { return useSpring_; }
  void SetUseSpring(bool use);
  // Spring in N·m per radian, damper in N·m·s per radian, target angle in degrees.
  const JointSpring& Spring() const { return spring_; }
  void SetSpring(const JointSpring& spring);

  // The hinge angle now, degrees.
  float Angle() const;

  static void Reflect(Reflector<HingeJoint>& r);

 protected:
  void Configure(btGeneric6DofSpring2Constraint& constraint) const override;

 private:
  bool useLimits_ = false;
  JointLimits limits_;
  bool useSpring_ = false;
  JointSpring spring_;
};

}  // namespace sk
