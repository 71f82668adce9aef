#pragma once
// Vector helpers of the game.
#include "engine/core/Types.h"

class VectorExtentions {
 public:
  // (v.x, 0, v.z).
  static sk::Vec3 ZeroHeight(const sk::Vec3& v);
  // Exponential follow of a target that itself moved from targetOldPos to targetCurrentPos
  // during the step, so a follower at a steady distance keeps it: with k = time * speed and
  // f = (targetCurrentPos - targetOldPos) / k, targetCurrentPos - f + (currentPos - targetOldPos + f) * e^-k.
  // A step with k <= 0 (no time, no speed) leaves currentPos where it is, the limit of the
  // formula as k goes to 0.
  static sk::Vec3 SuperSmoothLerp(const sk::Vec3& currentPos, const sk::Vec3& targetOldPos,
                                  const sk::Vec3& targetCurrentPos, float time, float speed);
};
