#pragma once
// The settings of a trailer's hitch joint, as the trailer's author sets them. The defaults are
// a hitch that holds the trailer's hitch point on the car's except along the trailer's length
// (where the slack is pulled in), lets it swing about the vertical up to 100 degrees either way,
// and pitch and roll a little.
#include "engine/core/Types.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/scene/Reflect.h"

struct ConfigurableJointConfig {
  // The joint's primary axis, local to the trailer.
  sk::Vec3 Axis{0.0f, 1.0f, 0.0f};
  sk::ConfigurableJointMotion XMotion = sk::ConfigurableJointMotion::Locked;
  sk::ConfigurableJointMotion YMotion = sk::ConfigurableJointMotion::Limited;
  sk::ConfigurableJointMotion ZMotion = sk::ConfigurableJointMotion::Locked;
  sk::ConfigurableJointMotion AngularXMotion = sk::ConfigurableJointMotion::Limited;
  sk::ConfigurableJointMotion AngularYMotion = sk::ConfigurableJointMotion::Limited;
  sk::ConfigurableJointMotion AngularZMotion = sk::ConfigurableJointMotion::Limited;
  // Rotation limits in degrees: about x between the low and high limit, about y and z within
  // ± their limit.
  float HighAngularXLimit = 100.0f;
  float LowAngularXLimit = -100.0f;
  float AngularYLimit = 20.0f;
  float AngularZLimit = 13.0f;
  // The force (N) and torque (N·m) past which the hitch breaks.
  float BrakeForce = 5000000.0f;
  float BreakTorque = 5000000.0f;

  // Puts the axis, the six motions and the angular limits on a joint (limit values only, no
  // bounciness), and its break force and torque.
  void ApplyTo(sk::ConfigurableJoint& joint) const;

  static void Reflect(sk::Reflector<ConfigurableJointConfig>& r);
};
