#include "core/MathExtentions.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Mathf.h"

// The wraps below give what repeatedly adding or subtracting the range's length would give,
// in one step, so a value far outside the range costs no more than one inside it.

int MathExtentions::Repeat(int value, int minValue, int maxValue) {
  if (minValue > maxValue) return minValue;
  // 64-bit: the length of the widest int range does not fit in an int.
  const int64_t length = static_cast<int64_t>(maxValue) - minValue + 1;
  int64_t offset = (static_cast<int64_t>(value) - minValue) % length;
  if (offset < 0) offset += length;
  return static_cast<int>(minValue + offset);
}

float MathExtentions::Repeat(float value, float minValue, float maxValue) {
  if (!(minValue < maxValue) || !std::isfinite(value)) return minValue;
  if (value >= minValue && value < maxValue) return value;
  // Worked in double and rounded to float once, as the last step of a step-by-step wrap is.
  const double length = static_cast<double>(maxValue) - minValue;
  double offset = std::fmod(static_cast<double>(value) - minValue, length);
  if (offset < 0.0) offset += length;
  const float wrapped = static_cast<float>(minValue + offset);
  // Just below a wrap point the sum rounds up onto maxValue, which wraps once more.
  return wrapped >= maxValue ? minValue : wrapped;
}

float MathExtentions::Abs(float value) { return std::fabs(value); }

int MathExtentions::Abs(int value) {
  if (value == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();
  return value < 0 ? -value : value;
}

float MathExtentions::Clamp(float value) { return sk::Mathf::Clamp(value, 0.0f, 1.0f); }

float MathExtentions::Clamp(float value, float minValue, float maxValue) {
  return sk::Mathf::Clamp(value, minValue, maxValue);
}

float MathExtentions::AbsClamp(float value) { return Clamp(Abs(value)); }

float MathExtentions::AbsClamp(float value, float minValue, float maxValue) {
  return Clamp(Abs(value), minValue, maxValue);
}

int MathExtentions::ToInt(float value) {
  if (std::isnan(value)) return 0;
  const double below = std::floor(static_cast<double>(value));
  const double fraction = static_cast<double>(value) - below;  // exact for a float
  double nearest = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) nearest = below + 1.0;
  if (nearest <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (nearest >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(nearest);
}
