#pragma once
// Angle limits of a hinge, degrees from its rest pose.
#include "engine/scene/Reflect.h"

namespace sk {

struct JointLimits {
  float Min = 0.0f;
  float Max = 0.0f;
  float Bounciness = 0.0f;  // 0 stops dead at a limit, 1 bounces back with the full speed

  static void Reflect(Reflector<JointLimits>& r) {
    r.Field("Min", &JointLimits::Min);
    r.Field("Max", &JointLimits::Max);
    r.Field("Bounciness", &JointLimits::Bounciness);
  }
  friend bool operator==(const JointLimits&, const JointLimits&) = default;
};

}  // namespace sk
