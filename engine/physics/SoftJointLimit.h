#pragma once
// One limit of a configurable joint: metres for the linear limit, degrees for angular ones.
#include "engine/scene/Reflect.h"

namespace sk {

struct SoftJointLimit {
  float Limit = 0.0f;
  float Bounciness = 0.0f;

  static void Reflect(Reflector<SoftJointLimit>& r) {
    r.Field("Limit", &SoftJointLimit::Limit);
    r.Field("Bounciness", &SoftJointLimit::Bounciness);
  }
  friend bool operator==(const SoftJointLimit&, const SoftJointLimit&) = default;
};

}  // namespace sk
