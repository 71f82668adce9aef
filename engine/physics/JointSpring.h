#pragma once
// A spring with a damper pulling towards a target: a hinge's spring (N·m per radian, N·m·s per
// radian, target in degrees) or a wheel's suspension (N/m, N·s/m, target as a fraction of the
// travel: 0 fully extended, 1 fully compressed).
#include "engine/scene/Reflect.h"

namespace sk {

struct JointSpring {
  float Spring = 0.0f;
  float Damper = 0.0f;
  float TargetPosition = 0.0f;

  static void Reflect(Reflector<JointSpring>& r) {
    r.Field("Spring", &JointSpring::Spring, sk::Range(0, 1e9));
    r.Field("Damper", &JointSpring::Damper, sk::Range(0, 1e9));
    r.Field("TargetPosition", &JointSpring::TargetPosition);
  }
  friend bool operator==(const JointSpring&, const JointSpring&) = default;
};

}  // namespace sk
