#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/AnimationCurve.h"

namespace sk {
namespace {

TEST(AnimationCurve, EmptyAndSingleKey) {
  AnimationCurve empty;
  for (float t : {-1.0f, 0.0f, 5.0f}) EXPECT_EQ(empty.Evaluate(t), 0.0f);
  AnimationCurve single({Keyframe{2.0f, 7.5f, 3.0f, -3.0f}});
  for (float t : {-1.0f, 2.0f, 5.0f}) EXPECT_EQ(single.Evaluate(t), 7.5f);
}

TEST(AnimationCurve, HermiteUsesLeftOutAndRightInTangentsScaledByWidth) {
  // Keys 2 s apart. The left key's in-tangent and the right key's out-tangent lie outside the
  // span and must not matter.
  AnimationCurve curve({Keyframe{0.0f, 0.0f, 100.0f, 1.0f}, Keyframe{2.0f, 1.0f, -1.0f, -100.0f}});
  struct Case {
    float Time, Expected;
  };
  // With s = t / 2, the value is h01(s) + 2 h10(s) * 1 + 2 h11(s) * (-1):
  //   s = 0.5:  0.5 + 2 * 0.125 + 2 * 0.125 = 1
  //   s = 0.25: 0.15625 + 2 * 0.140625 + 2 * 0.046875 = 0.53125
  //   s = 0.75: 0.84375 + 2 * 0.046875 + 2 * 0.140625 = 1.21875
  const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.53125f}, {1.0f, 1.0f}, {1.5f, 1.21875f}, {2.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.Time), c.Expected, 1e-6f) << c.Time;

  // The same keys 1 s apart: the tangents count for half as much, and the midpoint is 0.75.
  AnimationCurve narrow({Keyframe{0.0f, 0.0f, 0.0f, 1.0f}, Keyframe{1.0f, 1.0f, -1.0f, 0.0f}});
  EXPECT_NEAR(narrow.Evaluate(0.5f), 0.75f, 1e-6f);
}

TEST(AnimationCurve, ClampsOutsideTheKeysAndFindsTheSpan) {
  // Given out of order; sorted on construction.
  AnimationCurve curve(
      {Keyframe{3.0f, 6.0f, 0.0f, 0.0f}, Keyframe{1.0f, 2.0f, 0.0f, 0.0f}, Keyframe{5.0f, -4.0f, 0.0f, 0.0f}});
  ASSERT_EQ(curve.Keys().size(), 3u);
  EXPECT_EQ(curve.Keys()[0].Time, 1.0f);
  EXPECT_EQ(curve.Keys()[2].Time, 5.0f);
  struct Case {
    float Time, Expected;
  };
  const Case cases[] = {
      {-10.0f, 2.0f}, {1.0f, 2.0f}, {2.0f, 4.0f},  // flat tangents: the midpoint is the mean
      {3.0f, 6.0f},   {4.0f, 1.0f}, {5.0f, -4.0f}, {50.0f, -4.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.Time), c.Expected, 1e-6f) << c.Time;
}

TEST(AnimationCurve, Factories) {
  AnimationCurve linear = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  for (float t : {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f}) EXPECT_EQ(linear.Evaluate(t), t);
  EXPECT_EQ(linear.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(linear.Evaluate(2.0f), 1.0f);

  AnimationCurve falling = AnimationCurve::Linear(1.0f, 10.0f, 3.0f, -2.0f);
  for (float t = 1.0f; t <= 3.0f; t += 0.1f) EXPECT_NEAR(falling.Evaluate(t), 10.0f - 6.0f * (t - 1.0f), 1e-5f) << t;

  AnimationCurve constant = AnimationCurve::Constant(0.0f, 2.0f, 3.5f);
  for (float t : {-1.0f, 0.0f, 0.7f, 2.0f, 4.0f}) EXPECT_EQ(constant.Evaluate(t), 3.5f);

  AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
  EXPECT_LT(ease.Evaluate(0.01f), 0.001f);         // flat at the start
  EXPECT_GT(ease.Evaluate(0.99f), 1.0f - 0.001f);  // and at the end

  // A zero-width line is a single key, not a division by zero.
  AnimationCurve point = AnimationCurve::Linear(1.0f, 4.0f, 1.0f, 9.0f);
  EXPECT_EQ(point.Keys().size(), 1u);
  EXPECT_FALSE(std::isnan(point.Evaluate(1.0f)));
}

TEST(AnimationCurve, AddKeyKeepsOrderAndReplacesEqualTimes) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(2.0f, 20.0f), 0);
  EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
  EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 1);
  EXPECT_EQ(curve.AddKey(1.0f, 15.0f), 1);  // same time: replaced
  EXPECT_EQ(curve.AddKey(std::numeric_limits<float>::quiet_NaN(), 1.0f), -1);
  ASSERT_EQ(curve.Keys().size(), 3u);
  EXPECT_EQ(curve.Evaluate(1.0f), 15.0f);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheLeftValue) {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve stepped({Keyframe{0.0f, 1.0f, 0.0f, inf}, Keyframe{1.0f, 5.0f, 0.0f, 0.0f}});
  EXPECT_EQ(stepped.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(stepped.Evaluate(0.999f), 1.0f);
  EXPECT_EQ(stepped.Evaluate(1.0f), 5.0f);
}

// A time that is not a number fails both "before the first key" and "after the last" tests;
// it must read a key, not the span before the first one.
TEST(AnimationCurve, ATimeThatIsNotANumberReadsTheFirstKey) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AnimationCurve curve(
      {Keyframe{0.0f, 2.0f, 0.0f, 0.0f}, Keyframe{1.0f, 4.0f, 0.0f, 0.0f}, Keyframe{3.0f, 8.0f, 0.0f, 0.0f}});
  EXPECT_EQ(curve.Evaluate(nan), 2.0f);
  EXPECT_EQ(AnimationCurve({Keyframe{5.0f, 7.0f, 0.0f, 0.0f}}).Evaluate(nan), 7.0f);
}

}  // namespace
}  // namespace sk
