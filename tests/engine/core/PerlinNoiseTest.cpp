#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/PerlinNoise.h"

namespace sk {
namespace {

TEST(PerlinNoise, StaysInAboutZeroToOneAndVaries) {
  double sum = 0.0, sumSquares = 0.0;
  int count = 0;
  for (float x = -20.0f; x < 20.0f; x += 0.173f)
    for (float y = -20.0f; y < 20.0f; y += 0.191f) {
      float v = PerlinNoise::Sample(x, y);
      ASSERT_GE(v, -0.1f) << x << ", " << y;
      ASSERT_LE(v, 1.1f) << x << ", " << y;
      sum += v;
      sumSquares += double(v) * v;
      ++count;
    }
  double mean = sum / count;
  double deviation = std::sqrt(sumSquares / count - mean * mean);
  EXPECT_NEAR(mean, 0.5, 0.05);
  EXPECT_GT(deviation, 0.05);  // not (nearly) constant
}

TEST(PerlinNoise, IsContinuousAcrossCells) {
  // Walk across several cell edges, negative coordinates included, in small steps.
  const float step = 1e-3f;
  for (float y : {-3.7f, 0.0f, 0.31f, 12.5f}) {
    float previous = PerlinNoise::Sample(-2.5f, y);
    for (float x = -2.5f + step; x < 2.5f; x += step) {
      float v = PerlinNoise::Sample(x, y);
      ASSERT_LT(std::fabs(v - previous), 0.01f) << "at " << x << ", " << y;
      previous = v;
    }
  }
}

TEST(PerlinNoise, HasNoCreasesAtCellEdges) {
  // The slope just before an edge matches the slope just after it, in both directions: a
  // crease would show as a visible grid in the dents it shapes.
  const float h = 1e-3f;
  // Slope of the noise over [from, from + h] along x or along y.
  auto slopeX = [h](float x, float y) { return (PerlinNoise::Sample(x + h, y) - PerlinNoise::Sample(x, y)) / h; };
  auto slopeY = [h](float x, float y) { return (PerlinNoise::Sample(x, y + h) - PerlinNoise::Sample(x, y)) / h; };
  for (float edge : {-1.0f, 0.0f, 3.0f}) {
    for (float across : {0.4f, 2.7f}) {
      EXPECT_NEAR(slopeX(edge - 2 * h, across), slopeX(edge + h, across), 0.02f)
          << "x edge " << edge << " at y " << across;
      EXPECT_NEAR(slopeY(across, edge - 2 * h), slopeY(across, edge + h), 0.02f)
          << "y edge " << edge << " at x " << across;
    }
  }
}

TEST(PerlinNoise, IsDeterministic) {
  for (float x : {-7.3f, 0.25f, 101.9f})
    for (float y : {-0.6f, 3.3f}) EXPECT_EQ(PerlinNoise::Sample(x, y), PerlinNoise::Sample(x, y));
  // Gradient noise is 0.5 on the lattice, and an unusable coordinate gives that neutral value.
  EXPECT_EQ(PerlinNoise::Sample(3.0f, -4.0f), 0.5f);
  EXPECT_EQ(PerlinNoise::Sample(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.5f);
}

}  // namespace
}  // namespace sk
