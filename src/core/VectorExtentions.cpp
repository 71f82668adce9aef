/*
 * Flattens vectors and eases a follower toward a moving target.
 */
#include "core/VectorExtentions.h"

#include <cmath>

sk::Vec3 VectorExtentions::ZeroHeight(const sk::Vec3& v) { return sk::Vec3(v.x, 0.0f, v.z); }

sk::Vec3 VectorExtentions::SuperSmoothLerp(const sk::Vec3& currentPos, const sk::Vec3& targetOldPos,
                                           const sk::Vec3& targetCurrentPos, float time, float speed) {
  const float k = time * speed;
  // Written as a negation so that a not-a-number k also returns here, before the division by k.
  if (!(k > 0.0f)) return currentPos;
  const sk::Vec3 f = (targetCurrentPos - targetOldPos) / k;
  return targetCurrentPos - f + (currentPos - targetOldPos + f) * std::exp(-k);
}
