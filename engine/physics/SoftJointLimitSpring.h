#pragma once
// Softness of a configurable joint's linear limit: past the limit a spring (N/m) with a damper
// (N·s/m) pulls back instead of a hard stop. A spring of 0 makes the limit hard.
#include "engine/scene/Reflect.h"

namespace sk {

struct SoftJointLimitSpring {
  float Spring = 0.0f;
  float Damper = 0.0f;

  static void Reflect(Reflector<SoftJointLimitSpring>& r) {
    r.Field("Spring", &SoftJointLimitSpring::Spring, sk::Range(0, 1e9));
    r.Field("Damper", &SoftJointLimitSpring::Damper, sk::Range(0, 1e9));
  }
  friend bool operator==(const SoftJointLimitSpring&, const SoftJointLimitSpring&) = default;
};

}  // namespace sk
