/*
 * Keeps a list of keys ordered by time and reads values between them by cubic Hermite
 * interpolation. Every key enters through AddKey, including those from the constructor and the
 * factory functions, so times are sorted, distinct and never NaN. Evaluate relies on that for its
 * binary search and for dividing by a span's width.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  keys_.reserve(keys.size());
  for (const Keyframe& key : keys) AddKey(key);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would make the slope divide by zero, so the curve becomes the single value v0.
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({Keyframe{t0, v, 0.0f, 0.0f}, Keyframe{t1, v, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  // Without this the second key would replace the first in AddKey, and the curve would read v1
  // instead of v0.
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  // A time that is not a number is before no key and after none: it reads the first key
  // rather than a span that does not exist.
  if (std::isnan(t) || t <= keys_.front().Time) return keys_.front().Value;
  if (t >= keys_.back().Time) return keys_.back().Value;

  // The span [left, right) holding t; both exist because t is strictly inside the keys.
  auto rightIt = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{t, 0.0f, 0.0f, 0.0f}, EarlierThan);
  const Keyframe& right = *rightIt;
  const Keyframe& left = *(rightIt - 1);

  // This must come before the sum below: at s = 0 an infinite tangent times a zero weight would
  // give NaN.
  if (std::isinf(left.OutTangent) || std::isinf(right.InTangent)) return left.Value;

  float width = right.Time - left.Time;
  float s = (t - left.Time) / width;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so width converts them to the 0..1 span. EaseInOut(0, 0,
  // 2, 10) at t = 0.5 has s = 0.25 and h01 = 0.15625, giving 1.5625.
  return h00 * left.Value + h10 * width * left.OutTangent + h01 * right.Value + h11 * width * right.InTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  if (std::isnan(key.Time)) return -1;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierThan);
  if (it != keys_.end() && it->Time == key.Time) {
    *it = key;
  } else {
    it = keys_.insert(it, key);
  }
  return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }

}  // namespace sk
