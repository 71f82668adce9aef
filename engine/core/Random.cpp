#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// PCG32's multiplier of the 64-bit linear congruential step.
constexpr uint64_t Multiplier = 6364136223846793005ull;

}  // namespace

Random::Random() : Random(DefaultSeed) {}

Random::Random(uint64_t seed, uint64_t stream) { Seed(seed, stream); }

Random& Random::Global() {
  static Random global;
  return global;
}

void Random::Seed(uint64_t seed, uint64_t stream) {
  state_ = 0;
  increment_ = (stream << 1u) | 1u;
  NextUInt();
  state_ += seed;
  NextUInt();
}

uint32_t Random::NextUInt() {
  uint64_t old = state_;
  state_ = old * Multiplier + increment_;
  // Output permutation: xorshift the high bits down, then rotate by the top five bits.
  auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rotation = static_cast<uint32_t>(old >> 59u);
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float Random::ToUnit(uint32_t bits) {
  // 24 bits fit a float's mantissa exactly, and the division is correctly rounded, so the
  // largest value gives exactly 1.
  return static_cast<float>(bits >> 8) / 16777215.0f;
}

float Random::Value() { return ToUnit(NextUInt()); }

float Random::Range(float min, float max) {
  float lo = std::min(min, max);
  float hi = std::max(min, max);
  // The sum can round a hair past the bounds; keep it inside.
  return std::clamp(min + (max - min) * Value(), lo, hi);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);  // 1 … 2^32 − 1
  // Multiply-shift with rejection of the short first band (Lemire): unbiased, and usually a
  // single draw.
  uint64_t product = static_cast<uint64_t>(NextUInt()) * span;
  auto low = static_cast<uint32_t>(product);
  if (low < span) {
    auto threshold = static_cast<uint32_t>((uint64_t{1} << 32) % span);
    while (low < threshold) {
      product = static_cast<uint64_t>(NextUInt()) * span;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

float Random::Signed() { return Value() * 2.0f - 1.0f; }

Vec3 Random::InsideUnitSphere() {
  while (true) {
    float x = Signed();
    float y = Signed();
    float z = Signed();
    if (x * x + y * y + z * z <= 1.0f) return Vec3(x, y, z);
  }
}

Vec3 Random::OnUnitSphere() {
  while (true) {
    float x = Signed();
    float y = Signed();
    float z = Signed();
    float sqr = x * x + y * y + z * z;
    // Points near the centre have an unreliable direction; draw again.
    if (sqr <= 1.0f && sqr > 1e-4f) return Vec3(x, y, z) / std::sqrt(sqr);
  }
}

Vec2 Random::InsideUnitCircle() {
  while (true) {
    float x = Signed();
    float y = Signed();
    if (x * x + y * y <= 1.0f) return Vec2(x, y);
  }
}

}  // namespace sk
