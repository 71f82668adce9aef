/*
 * Builds a piecewise linear curve by sorting the points and giving both ends of each segment the
 * same slope.
 */
#include "vehicle/LinearCurve.h"

#include <algorithm>
#include <vector>

sk::AnimationCurve LinearCurve::Through(std::initializer_list<std::pair<float, float>> points) {
  std::vector<std::pair<float, float>> sorted(points);
  std::sort(sorted.begin(), sorted.end());
  std::vector<sk::Keyframe> keys(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) {
    keys[i].Time = sorted[i].first;
    keys[i].Value = sorted[i].second;
  }
  // Writing the condition as i + 1 keeps an empty list from wrapping size() - 1 around.
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const float span = keys[i + 1].Time - keys[i].Time;
    // Points (0, 0.55) and (1, 0.7) give slope 0.15; two points at the same time give 0 instead of
    // a division by zero.
    const float slope = span > 0.0f ? (keys[i + 1].Value - keys[i].Value) / span : 0.0f;
    keys[i].OutTangent = slope;
    keys[i + 1].InTangent = slope;
  }
  return sk::AnimationCurve(std::move(keys));
}
