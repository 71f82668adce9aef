/*
 * Rounds seconds to the nearest whole nanosecond and keeps the time scale finite and bounded.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace sk {

int64_t Time::ToNanos(double seconds) { return static_cast<int64_t>(std::llround(seconds * NanosPerSecond)); }

void Time::SetTimeScale(float scale) {
  // Clamping alone would let NaN through.
  if (!std::isfinite(scale)) scale = 1.0f;
  Scale = std::clamp(scale, 0.0f, 100.0f);
}

}  // namespace sk
