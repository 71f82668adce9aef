/*
 * Exposes the hitch settings to reflection and writes them onto a joint. ApplyTo changes only the
 * joint it is given and keeps no link to it, so a setting edited later has no effect there until
 * ApplyTo runs again.
 */
#include "vehicle/ConfigurableJointConfig.h"

SK_REGISTER_TYPE(ConfigurableJointConfig);

void ConfigurableJointConfig::Reflect(sk::Reflector<ConfigurableJointConfig>& r) {
  r.Field("Axis", &ConfigurableJointConfig::Axis);
  r.Field("XMotion", &ConfigurableJointConfig::XMotion);
  r.Field("YMotion", &ConfigurableJointConfig::YMotion);
  r.Field("ZMotion", &ConfigurableJointConfig::ZMotion);
  r.Field("AngularXMotion", &ConfigurableJointConfig::AngularXMotion);
  r.Field("AngularYMotion", &ConfigurableJointConfig::AngularYMotion);
  r.Field("AngularZMotion", &ConfigurableJointConfig::AngularZMotion);
  r.Field("HighAngularXLimit", &ConfigurableJointConfig::HighAngularXLimit);
  r.Field("LowAngularXLimit", &ConfigurableJointConfig::LowAngularXLimit);
  r.Field("AngularYLimit", &ConfigurableJointConfig::AngularYLimit);
  r.Field("AngularZLimit", &ConfigurableJointConfig::AngularZLimit);
  r.Field("BrakeForce", &ConfigurableJointConfig::BrakeForce);
  r.Field("BreakTorque", &ConfigurableJointConfig::BreakTorque);
}

void ConfigurableJointConfig::ApplyTo(sk::ConfigurableJoint& joint) const {
  // The joint's x is this axis: with the default (0, 1, 0), the angular x limits of −100 and 100
  // degrees bound the swing about the trailer's vertical.
  joint.SetAxis(Axis);
  joint.SetXMotion(XMotion);
  joint.SetYMotion(YMotion);
  joint.SetZMotion(ZMotion);
  joint.SetAngularXMotion(AngularXMotion);
  joint.SetAngularYMotion(AngularYMotion);
  joint.SetAngularZMotion(AngularZMotion);
  joint.SetHighAngularXLimit(sk::SoftJointLimit{HighAngularXLimit, 0.0f});
  joint.SetLowAngularXLimit(sk::SoftJointLimit{LowAngularXLimit, 0.0f});
  // One value covers both directions, so the default 20 allows −20 to 20 degrees.
  joint.SetAngularYLimit(sk::SoftJointLimit{AngularYLimit, 0.0f});
  joint.SetAngularZLimit(sk::SoftJointLimit{AngularZLimit, 0.0f});
  // BrakeForce is the force that breaks the hitch; it slows nothing.
  joint.SetBreakForce(BrakeForce);
  joint.SetBreakTorque(BreakTorque);
}
