#pragma once
// Seedable random numbers: a PCG32 generator (64-bit state, 32-bit output) of our own, so a seed
// gives the same sequence on every platform and compiler. Each call draws a fixed number of
// outputs in a fixed order (the vector draws reject and redraw), so runs are reproducible.
#include <cstdint>

#include "engine/core/Types.h"

namespace sk {

class Random {
 public:
  static constexpr uint64_t DefaultSeed = 0x5D1E'11AE'2024'0001ull;
  // PCG32 picks one of 2^63 independent sequences by a stream number; this is ours.
  static constexpr uint64_t DefaultStream = 721347520444481703ull;

  Random();
  explicit Random(uint64_t seed, uint64_t stream = DefaultStream);

  // The process-wide generator of the game (seeded with DefaultSeed until someone seeds it).
  static Random& Global();

  // Restarts the sequence; the same seed (and stream) always gives the same sequence.
  void Seed(uint64_t seed, uint64_t stream = DefaultStream);
  // The next raw 32-bit output.
  uint32_t NextUInt();

  // Uniform in [0, 1], both ends included.
  float Value();
  // Uniform between min and max, both ends included (the order of the bounds does not matter).
  float Range(float min, float max);
  // Uniform integer in [min, maxExclusive); min itself when maxExclusive <= min.
  int Range(int min, int maxExclusive);
  // A point in the ball of radius 1.
  Vec3 InsideUnitSphere();
  // A direction: a point on the sphere of radius 1.
  Vec3 OnUnitSphere();
  // A point in the disc of radius 1.
  Vec2 InsideUnitCircle();

  // How Value maps a raw output onto [0, 1]: the top 24 bits over 2^24 − 1, so 0 gives exactly
  // 0 and 0xFFFFFFFF exactly 1.
  static float ToUnit(uint32_t bits);

 private:
  // Draws uniformly in [-1, 1], the building block of the rejection loops.
  float Signed();

  uint64_t state_ = 0;
  uint64_t increment_ = 1;  // odd: 2 * stream + 1
};

}  // namespace sk
