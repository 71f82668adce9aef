#pragma once
// One impact as the damage controller publishes it.
#include "engine/core/Types.h"

struct DamageData {
  sk::Vec3 DamagePoint{0.0f};    // where it happened, world coordinates
  sk::Vec3 DamageForce{0.0f};    // the impact's force vector
  sk::Vec3 SurfaceNormal{0.0f};  // normal of the hit surface
  float MassFactor = 0.0f;       // weighting by the masses involved
};
