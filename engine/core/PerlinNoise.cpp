#include "engine/core/PerlinNoise.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/Random.h"

namespace sk {

namespace {

// The lattice hash: a fixed shuffle of 0..255, repeated once so that perm[perm[x] + y] needs
// no wrapping. Shuffled by our own generator with a fixed seed, so it is the same everywhere.
const std::array<uint8_t, 512>& Permutation() {
  static const std::array<uint8_t, 512> table = [] {
    std::array<uint8_t, 512> perm{};
    for (int i = 0; i < 256; ++i) perm[i] = static_cast<uint8_t>(i);
    Random random(0x9E37'79B9'7F4A'7C15ull);
    for (int i = 255; i > 0; --i) std::swap(perm[i], perm[random.Range(0, i + 1)]);
    for (int i = 0; i < 256; ++i) perm[256 + i] = perm[i];
    return perm;
  }();
  return table;
}

// Quintic fade: zero first and second derivatives at 0 and 1, so cells join smoothly.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Dot product of the offset (x, y) with one of eight gradients: the four diagonals (±1, ±1)
// and the four axes. The diagonals bound the noise to [−1, 1].
float Gradient(uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

// The lattice cell of a coordinate modulo 256 (exact for any finite float, as floats beyond
// 2^24 are whole numbers anyway).
int Cell(float floorValue) {
  return static_cast<int>(static_cast<int64_t>(std::fmod(static_cast<double>(floorValue), 256.0)) & 255);
}

}  // namespace

float PerlinNoise::Sample(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const std::array<uint8_t, 512>& perm = Permutation();

  float floorX = std::floor(x);
  float floorY = std::floor(y);
  int cx = Cell(floorX);
  int cy = Cell(floorY);
  float fx = x - floorX;
  float fy = y - floorY;

  uint8_t h00 = perm[perm[cx] + cy];
  uint8_t h10 = perm[perm[cx + 1] + cy];
  uint8_t h01 = perm[perm[cx] + cy + 1];
  uint8_t h11 = perm[perm[cx + 1] + cy + 1];

  float u = Fade(fx);
  float v = Fade(fy);
  float bottom = Lerp(Gradient(h00, fx, fy), Gradient(h10, fx - 1.0f, fy), u);
  float top = Lerp(Gradient(h01, fx, fy - 1.0f), Gradient(h11, fx - 1.0f, fy - 1.0f), u);
  return 0.5f + 0.5f * Lerp(bottom, top, v);
}

}  // namespace sk
