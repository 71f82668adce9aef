/*
 * Checks a seeded random generator at two levels: the exact sequence of raw integers, and the
 * range and spread of the floats, integers and points drawn from it. The statistical tests use
 * fixed seeds, so they give the same outcome on each run, and their limits lie well outside the
 * expected scatter. The shared global generator is compared with a local one given the same seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"

namespace sk {
namespace {

TEST(Random, SameSeedGivesTheSameSequence) {
  Random a(1234);
  Random b(1234);
  Random other(1235);
  int differences = 0;
  for (int i = 0; i < 1000; ++i) {
    uint32_t value = a.NextUInt();
    ASSERT_EQ(value, b.NextUInt()) << "draw " << i;
    // Neighbouring seeds must give unrelated streams. Two unrelated 32-bit draws agree about once
    // in 4 billion, so nearly all 1000 should differ.
    if (value != other.NextUInt()) ++differences;
  }
  EXPECT_GT(differences, 990);

  // Reseeding restarts the sequence, whatever was drawn before.
  a.Seed(99);
  std::vector<float> first;
  for (int i = 0; i < 10; ++i) first.push_back(a.Value());
  a.Seed(99);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Value(), first[i]);
}

// Comparing two generators can't reveal a changed algorithm, because both would change together.
// Literal outputs can.
TEST(Random, SequenceIsFixedAcrossBuilds) {
  // The generator is PCG32: seed 42 on stream 54 gives the algorithm's published reference
  // outputs.
  Random reference(42, 54);
  for (uint32_t expected : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
    EXPECT_EQ(reference.NextUInt(), expected);
  // Recorded runs and benchmarks replay from a seed on our own stream; these numbers must
  // never change.
  Random random(42);
  for (uint32_t expected : {0xc2f57bd6u, 0x6b07c4a9u, 0x72b7b29bu, 0x44215383u}) EXPECT_EQ(random.NextUInt(), expected);
}

TEST(Random, ValueCoversZeroToOneInclusive) {
  EXPECT_EQ(Random::ToUnit(0u), 0.0f);
  EXPECT_EQ(Random::ToUnit(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(Random::ToUnit(0xFFu), 0.0f);  // only the top 24 bits count
  // Without its low 8 bits this input is 0xFFFFFE, one below the largest 24-bit value. It must not
  // round up to 1, which belongs to 0xFFFFFF alone.
  EXPECT_LT(Random::ToUnit(0xFFFFFEFFu), 1.0f);
  EXPECT_GT(Random::ToUnit(0x100u), 0.0f);

  Random random(7);
  float lowest = 1.0f, highest = 0.0f;
  double sum = 0.0;
  const int draws = 200000;
  for (int i = 0; i < draws; ++i) {
    float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    sum += v;
  }
  // About 20 of the 200000 draws should fall within 1e-4 of each end. The mean scatters by roughly
  // 0.00065, far less than the 0.005 allowed.
  EXPECT_LT(lowest, 1e-4f);
  EXPECT_GT(highest, 1.0f - 1e-4f);
  EXPECT_NEAR(sum / draws, 0.5, 0.005);
}

TEST(Random, FloatRangeStaysWithinBothBounds) {
  struct Case {
    float Min, Max;
  };
  const Case cases[] = {{-0.1f, 0.3f}, {-2.0f, 2.0f}, {100.0f, 100.5f}, {3.0f, -2.0f}, {5.0f, 5.0f}};
  Random random(11);
  for (const Case& c : cases) {
    // The float form accepts its bounds in either order, so 3 to -2 covers the same interval as -2
    // to 3.
    float lo = std::min(c.Min, c.Max), hi = std::max(c.Min, c.Max);
    float lowest = hi, highest = lo;
    for (int i = 0; i < 100000; ++i) {
      float v = random.Range(c.Min, c.Max);
      ASSERT_GE(v, lo) << c.Min << ".." << c.Max;
      ASSERT_LE(v, hi) << c.Min << ".." << c.Max;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // About 100 of the 100000 draws should land in the thousandth of the range next to each end.
    // For 5 to 5 this is 0, so each draw must be exactly 5.
    float near = (hi - lo) * 1e-3f;
    EXPECT_LE(lowest - lo, near) << c.Min << ".." << c.Max;
    EXPECT_LE(hi - highest, near) << c.Min << ".." << c.Max;
  }
}

TEST(Random, IntRangeExcludesTheMaximum) {
  Random random(3);
  std::vector<int> counts(10, 0);
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) {
    int v = random.Range(0, 10);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
    ++counts[v];
  }
  // Each value is expected 10000 times with a standard deviation of about 95, so a margin of 1000
  // fails only on a real bias.
  for (int v = 0; v < 10; ++v) EXPECT_NEAR(counts[v], draws / 10, draws / 100) << "value " << v;

  for (int i = 0; i < 1000; ++i) {
    int v = random.Range(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 2);
    ASSERT_EQ(random.Range(7, 8), 7);
  }
  // An empty or reversed integer range returns its first argument; unlike the float form, it does
  // not swap the bounds.
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, 3), 5);

  // The widest range works without overflow and never reaches INT_MAX.
  bool sawNegative = false, sawPositive = false;
  // The width of this range is 2^32 - 1, which does not fit in an int, so a signed subtraction of
  // the bounds would overflow.
  for (int i = 0; i < 1000; ++i) {
    int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_NE(v, INT_MAX);
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, PointsInAndOnTheUnitShapes) {
  Random random(5);
  Vec3 sphereSum(0), onSum(0);
  Vec2 circleSum(0);
  int sphereOuter = 0, sphereInner = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    Vec3 in = random.InsideUnitSphere();
    ASSERT_LE(glm::length(in), 1.0f + 1e-6f);
    sphereSum += in;
    float r = glm::length(in);
    sphereOuter += r > 0.9f;
    sphereInner += r < 0.3f;

    Vec3 on = random.OnUnitSphere();
    ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
    onSum += on;

    Vec2 disc = random.InsideUnitCircle();
    ASSERT_LE(glm::length(disc), 1.0f + 1e-6f);
    circleSum += disc;
  }
  // Uniform in volume: 27.1% of the points lie beyond radius 0.9, 2.7% within 0.3.
  EXPECT_NEAR(sphereOuter / double(draws), 0.271, 0.02);
  // The shares come from volume: 1 - 0.9^3 = 0.271 and 0.3^3 = 0.027. A radius drawn uniformly
  // would crowd the centre, with 30% of the points within 0.3.
  EXPECT_NEAR(sphereInner / double(draws), 0.027, 0.01);
  EXPECT_LT(glm::length(sphereSum / float(draws)), 0.02f);
  // Balanced directions average out to about zero. Surface points all have length 1, so their mean
  // scatters more, about 0.007 against 0.0055 for the solid sphere, and gets a wider limit.
  EXPECT_LT(glm::length(onSum / float(draws)), 0.03f);
  EXPECT_LT(glm::length(circleSum / float(draws)), 0.02f);
}

TEST(Random, GlobalIsOneSharedGenerator) {
  EXPECT_EQ(&Random::Global(), &Random::Global());
  // This changes state shared by the whole process, so later draws from the global generator
  // continue from this seed.
  Random::Global().Seed(2024);
  Random local(2024);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Global().Value(), local.Value());
}

}  // namespace
}  // namespace sk
