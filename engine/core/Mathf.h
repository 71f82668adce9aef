#pragma once
// Scalar helpers of the engine: clamping, interpolation, angle arithmetic in degrees and
// tolerant comparison. Everything here is a pure function of its arguments.
#include <limits>

namespace sk {

class Mathf {
 public:
  static constexpr float Pi = 3.14159265358979323846f;
  static constexpr float Deg2Rad = Pi / 180.0f;
  static constexpr float Rad2Deg = 180.0f / Pi;
  // The smallest positive float: "anything above zero". Tolerant comparisons use
  // Approximately instead.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static float Clamp(float value, float min, float max);
  static float Clamp01(float value);

  // a + (b - a) * t with t clamped to [0, 1].
  static float Lerp(float a, float b, float t);
  static float LerpUnclamped(float a, float b, float t);
  // Where value lies between a and b as a fraction in [0, 1]; 0 when a == b.
  static float InverseLerp(float a, float b, float value);
  // Steps current towards target by at most maxDelta, never past it.
  static float MoveTowards(float current, float target, float maxDelta);

  // Wraps t into [0, length): t - floor(t / length) * length. A length <= 0 gives 0.
  static float Repeat(float t, float length);
  // Goes 0 → length → 0 as t runs over [0, 2 * length], and so on. A length <= 0 gives 0.
  static float PingPong(float t, float length);

  // The shortest signed turn in degrees from current to target, in (-180, 180].
  static float DeltaAngle(float current, float target);
  // Lerp between two angles in degrees along the shortest way round; t is clamped.
  static float LerpAngle(float a, float b, float t);
  // MoveTowards for angles in degrees, along the shortest way round.
  static float MoveTowardsAngle(float current, float target, float maxDelta);

  // Interpolates from → to with an eased factor 3t² − 2t³ (t clamped), flat at both ends.
  static float SmoothStep(float from, float to, float t);

  // 1 for zero and positive values, −1 for negative ones.
  static float Sign(float value);
  // True when a and b differ by less than a millionth of the larger magnitude (with a floor of
  // a few of the smallest floats, so only exact zero is "approximately zero").
  static bool Approximately(float a, float b);

  // Critically damped spring towards target: returns the new value and updates velocity.
  // smoothTime is roughly the time to reach the target; the speed of approach is capped at
  // maxSpeed. A deltaTime <= 0 changes nothing.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                          float deltaTime);
};

}  // namespace sk
