#pragma once
// A half-line from an origin along a unit direction: what a camera casts through a screen
// point, for picking and for the physics' ray casts.
#include "engine/core/Types.h"

namespace sk {

struct Ray {
  Vec3 Origin{0.0f};
  Vec3 Direction{0.0f, 0.0f, 1.0f};  // unit length

  Vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

}  // namespace sk
