#pragma once
// Classic 2D gradient noise: smooth, deterministic pseudo-random hills with a period of 256 in
// both directions, used to make repeated effects (dents, wobbles) look less regular.

namespace sk {

class PerlinNoise {
 public:
  // Noise at (x, y) in [0, 1] with a mean of about 0.5; exactly 0.5 at integer coordinates.
  // Continuous in both coordinates. Non-finite coordinates give 0.5.
  static float Sample(float x, float y);
};

}  // namespace sk
