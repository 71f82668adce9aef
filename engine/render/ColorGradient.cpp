/*
 * Finds the first key at or after the given time and blends from the key before it, which relies
 * on Keys being sorted.
 */
#include "engine/render/ColorGradient.h"

#include <algorithm>

namespace sk {

void ColorKey::Reflect(Reflector<ColorKey>& r) {
  r.Field("Time", &ColorKey::Time, sk::Range(0, 1));
  r.Field("Color", &ColorKey::Color);
}

Color ColorGradient::Evaluate(float time) const {
  if (Keys.empty()) return Color(1.0f);
  if (time <= Keys.front().Time) return Keys.front().Color;
  for (size_t i = 1; i < Keys.size(); ++i) {
    const ColorKey& a = Keys[i - 1];
    const ColorKey& b = Keys[i];
    if (time <= b.Time) {
      float span = b.Time - a.Time;
      // With keys at 0.2 and 0.6, time 0.3 gives t = 0.25.
      float t = span > 1e-6f ? (time - a.Time) / span : 1.0f;
      return a.Color + (b.Color - a.Color) * std::clamp(t, 0.0f, 1.0f);
    }
  }
  return Keys.back().Color;
}

}  // namespace sk
