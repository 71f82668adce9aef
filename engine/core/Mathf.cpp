/*
 * Stateless scalar helpers that build on one another: PingPong and DeltaAngle wrap through Repeat,
 * and the other angle functions take their turn from DeltaAngle. A change to Repeat's edge
 * handling therefore reaches all of them. SmoothDamp leaves its velocity with the caller, who must
 * pass the same variable back on each step.
 */
#include "engine/core/Mathf.h"

#include <algorithm>
#include <cmath>

namespace sk {

float Mathf::Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

float Mathf::Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Mathf::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float Mathf::LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float Mathf::InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // floor rounds down for negative t too: Repeat(-90, 360) is -90 + 360 = 270.
  float r = t - std::floor(t / length) * length;
  // Rounding can land a hair below 0 or on length itself; both mean the start of the range.
  if (r < 0.0f || r >= length) r = 0.0f;
  return r;
}

float Mathf::PingPong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  float r = Repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20; exactly 180 stays positive.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // Aims at current + delta, which may be whole turns away from target, so that the step takes the
  // short way: 350 towards 10 by 5 gives 355.
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return from + (to - from) * t;
}

float Mathf::Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

bool Mathf::Approximately(float a, float b) {
  // The floor keeps the strict comparison below true for two zeros, where the relative part is 0.
  float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  return std::fabs(b - a) < tolerance;
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  // The spring's exact decay e^(-omega t) by its Taylor-fitted rational approximation.
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the gap caps the speed: with maxSpeed 10 and smoothTime 0.5, a target 100 away is
  // chased as if it were 5 away.
  float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;

  // temp must be taken from the old velocity, before the next line overwrites it, because output
  // needs it too.
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;

  // Never overshoot the real target: arrive and stop.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

}  // namespace sk
