#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ArrayExtentions.h"
#include "core/MaskExtentions.h"
#include "core/MathExtentions.h"
#include "core/VectorExtentions.h"

namespace {

constexpr int IntMin = std::numeric_limits<int>::min();
constexpr int IntMax = std::numeric_limits<int>::max();

struct IntRepeatCase {
  int Value, Min, Max, Expected;
};

TEST(MathExtentionsTest, RepeatIntWrapsIntoTheClosedRange) {
  const IntRepeatCase cases[] = {
      {5, 0, 4, 0},   // one past the top wraps to the bottom
      {-1, 0, 4, 4},  // one below the bottom wraps to the top
      {4, 0, 4, 4},   // the top itself is inside
      {0, 0, 4, 0},
      {12, 0, 4, 2},   // several lengths above
      {-11, 0, 4, 4},  // several lengths below
      {7, 3, 3, 3},    // a one-value range
      {-7, -5, -2, -3},
      {IntMax, 0, 4, 2},
      {IntMin, 0, 9, 2},                 // -2147483648 = -214748365 * 10 + 2
      {IntMin, IntMin, IntMax, IntMin},  // the widest range holds every int
      {IntMax, IntMin, IntMax, IntMax},
      {1000000000, -3, 3, -1},  // 1000000003 = 142857143 * 7 + 2
      {3, 5, 4, 5},             // an empty range gives minValue instead of looping for ever
      {3, 0, -1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MathExtentions::Repeat(c.Value, c.Min, c.Max), c.Expected)
        << "Repeat(" << c.Value << ", " << c.Min << ", " << c.Max << ")";
}

struct FloatRepeatCase {
  float Value, Min, Max, Expected;
};

TEST(MathExtentionsTest, RepeatFloatWrapsIntoTheHalfOpenRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const FloatRepeatCase cases[] = {
      {360.0f, 0.0f, 360.0f, 0.0f},  // the top is outside
      {-10.0f, 0.0f, 360.0f, 350.0f},  {0.0f, 0.0f, 360.0f, 0.0f},
      {359.5f, 0.0f, 360.0f, 359.5f},  {725.0f, 0.0f, 360.0f, 5.0f},
      {-725.0f, 0.0f, 360.0f, 355.0f}, {-1e-8f, 0.0f, 360.0f, 0.0f},  // rounds onto the top, which wraps to the bottom
      {1.5f, -1.0f, 1.0f, -0.5f},      {3600000256.0f, 0.0f, 360.0f, 256.0f},  // ten million lengths out, in one step
      {5.0f, 2.0f, 2.0f, 2.0f},  // empty ranges give minValue instead of looping for ever
      {5.0f, 3.0f, 1.0f, 3.0f},        {inf, 0.0f, 360.0f, 0.0f},  // no number of steps brings infinity into range
      {-inf, 0.0f, 360.0f, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(MathExtentions::Repeat(c.Value, c.Min, c.Max), c.Expected)
        << "Repeat(" << c.Value << "f, " << c.Min << "f, " << c.Max << "f)";
}

TEST(MathExtentionsTest, RepeatFloatStaysInsideTheRangeJustBelowWrapPoints) {
  for (float value = -3600.0f; value < 3600.0f; value += 0.37f) {
    const float below = std::nextafter(value, -std::numeric_limits<float>::infinity());
    const float wrapped = MathExtentions::Repeat(below, 0.0f, 360.0f);
    ASSERT_GE(wrapped, 0.0f) << below;
    ASSERT_LT(wrapped, 360.0f) << below;
  }
  // So far out that subtracting one length changes nothing: a step-by-step wrap never ends.
  const float far = MathExtentions::Repeat(1e30f, 0.0f, 360.0f);
  EXPECT_GE(far, 0.0f);
  EXPECT_LT(far, 360.0f);
}

TEST(MathExtentionsTest, ToIntRoundsHalvesToEven) {
  const std::pair<float, int> cases[] = {
      {2.5f, 2},    {3.5f, 4},    {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0},       {-0.5f, 0},       {1.5f, 2},
      {2.4999f, 2}, {2.5001f, 3}, {-1.2f, -1}, {7.0f, 7},   {1e10f, IntMax}, {-1e10f, IntMin}, {std::nanf(""), 0},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(MathExtentions::ToInt(value), expected) << value;
}

TEST(MathExtentionsTest, AbsAndClamp) {
  EXPECT_EQ(MathExtentions::Abs(-3), 3);
  EXPECT_EQ(MathExtentions::Abs(IntMin), IntMax);  // no positive twin
  EXPECT_FLOAT_EQ(MathExtentions::Abs(-2.5f), 2.5f);
  EXPECT_FLOAT_EQ(MathExtentions::Clamp(1.5f), 1.0f);
  EXPECT_FLOAT_EQ(MathExtentions::Clamp(-0.5f), 0.0f);
  EXPECT_FLOAT_EQ(MathExtentions::Clamp(7.0f, 2.0f, 5.0f), 5.0f);
  EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(-0.25f), 0.25f);
  EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(-3.0f), 1.0f);
  EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(-7.0f, 2.0f, 5.0f), 5.0f);
  EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(-1.0f, 2.0f, 5.0f), 2.0f);
}

TEST(MaskExtentionsTest, LayerInMaskTestsTheLayerModulo32) {
  const int mask = (1 << 1) | (1 << 8) | static_cast<int>(1u << 31);
  const std::pair<int, bool> cases[] = {
      {1, true},   {8, true}, {31, true}, {0, false}, {2, false}, {33, true},  // bit 1
      {40, true},                                                              // bit 8
      {32, false},                                                             // bit 0
      {-1, true},                                                              // bit 31
  };
  for (const auto& [layer, expected] : cases) EXPECT_EQ(MaskExtentions::LayerInMask(mask, layer), expected) << layer;
}

TEST(ArrayExtentionsTest, AddReturnsALongerCopy) {
  const std::vector<int> original{3, 1, 2};
  EXPECT_EQ(ArrayExtentions::Add(original, 9), (std::vector<int>{3, 1, 2, 9}));
  EXPECT_EQ(original, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(ArrayExtentions::Add(std::vector<std::string>{}, std::string("a")), std::vector<std::string>{"a"});
}

TEST(VectorExtentionsTest, ZeroHeightDropsY) {
  EXPECT_EQ(VectorExtentions::ZeroHeight(sk::Vec3(1, 2, 3)), sk::Vec3(1, 0, 3));
}

TEST(VectorExtentionsTest, SuperSmoothLerpFollowsAStillTargetExponentially) {
  const sk::Vec3 target(10, 0, 0);
  const sk::Vec3 result = VectorExtentions::SuperSmoothLerp(sk::Vec3(0), target, target, 0.5f, 2.0f);
  EXPECT_NEAR(result.x, 10.0f - 10.0f * std::exp(-1.0f), 1e-5f);
  EXPECT_EQ(result.y, 0.0f);
}

// A target moving at a steady velocity v is trailed at a steady lag of v / speed, whatever
// the step length: the reason for the formula over a plain lerp.
TEST(VectorExtentionsTest, SuperSmoothLerpKeepsASteadyLagBehindAMovingTarget) {
  const sk::Vec3 velocity(0, 0, 12);
  const float speed = 3.0f;
  for (float step : {1.0f / 30.0f, 1.0f / 60.0f, 0.25f}) {
    sk::Vec3 target(0), follower(0);
    for (int i = 0; i < static_cast<int>(20.0f / step); ++i) {
      const sk::Vec3 old = target;
      target += velocity * step;
      follower = VectorExtentions::SuperSmoothLerp(follower, old, target, step, speed);
    }
    EXPECT_NEAR(target.z - follower.z, 12.0f / speed, 1e-3f) << "step " << step;
  }
}

TEST(VectorExtentionsTest, SuperSmoothLerpWithoutTimeStaysPut) {
  const sk::Vec3 current(1, 2, 3);
  for (auto [time, speed] : {std::pair{0.0f, 5.0f}, {0.1f, 0.0f}, {-0.1f, 5.0f}}) {
    const sk::Vec3 result = VectorExtentions::SuperSmoothLerp(current, sk::Vec3(0), sk::Vec3(4, 0, 0), time, speed);
    EXPECT_EQ(result, current) << time << " " << speed;
  }
}

}  // namespace
