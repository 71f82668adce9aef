#pragma once
// Authored float curves: keys with tangents, evaluated by cubic Hermite interpolation between
// neighbouring keys and held flat beyond the first and last key.
#include <vector>

namespace sk {

// One key of a curve. Tangents are slopes (value per unit of time) on the key's left (In) and
// right (Out) side. An infinite tangent on either side of a span makes that span a step that
// holds the left key's value.
struct Keyframe {
  float Time = 0.0f;
  float Value = 0.0f;
  float InTangent = 0.0f;
  float OutTangent = 0.0f;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time. Of keys with equal times the last one is kept;
  // keys whose time is not a number are dropped.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1), held flat beyond.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // The value v over [t0, t1] (and beyond).
  static AnimationCurve Constant(float t0, float t1, float v);
  // From (t0, v0) to (t1, v1) with flat tangents at both ends: slow, fast, slow.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // The curve's value at time t: 0 for an empty curve, the key's value for a single key, the
  // first or last key's value before or after the keys, and the first key's for a time that is
  // not a number.
  float Evaluate(float t) const;

  // Inserts a key in time order and returns its index; a key at the same time is replaced.
  // A key whose time is not a number is refused (-1).
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value);
  // The keys, sorted by time.
  const std::vector<Keyframe>& Keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace sk
