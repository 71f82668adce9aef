#pragma once
// Curves drawn as straight lines between points, for the defaults the vehicle settings start
// with: each key's tangents are the slopes of the segments beside it, so the curve runs
// straight from point to point and holds flat beyond the first and the last.
#include <initializer_list>
#include <utility>

#include "engine/core/AnimationCurve.h"

class LinearCurve {
 public:
  // Points as (time, value), in any order.
  static sk::AnimationCurve Through(std::initializer_list<std::pair<float, float>> points);
};
