#pragma once
// One hinge a detachable part may hang on once it is loose, as authored (names as written in
// the data). Anchor and axis are in the part's local space; angles in degrees.
#include "engine/core/Types.h"
#include "engine/scene/Reflect.h"

struct PartJoint {
  sk::Vec3 hingeAnchor{0.0f};
  sk::Vec3 hingeAxis{1.0f, 0.0f, 0.0f};
  bool useLimits = false;
  float minLimit = 0.0f;
  float maxLimit = 0.0f;
  float bounciness = 0.0f;
  bool useSpring = false;
  float springTargetPosition = 0.0f;
  float springForce = 0.0f;
  float springDamper = 0.0f;

  static void Reflect(sk::Reflector<PartJoint>& r) {
    r.Field("hingeAnchor", &PartJoint::hingeAnchor);
    r.Field("hingeAxis", &PartJoint::hingeAxis);
    r.Field("useLimits", &PartJoint::useLimits);
    r.Field("minLimit", &PartJoint::minLimit);
    r.Field("maxLimit", &PartJoint::maxLimit);
    r.Field("bounciness", &PartJoint::bounciness);
    r.Field("useSpring", &PartJoint::useSpring);
    r.Field("springTargetPosition", &PartJoint::springTargetPosition);
    r.Field("springForce", &PartJoint::springForce);
    r.Field("springDamper", &PartJoint::springDamper);
  }
};
