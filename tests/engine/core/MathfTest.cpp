/*
 * Checks scalar math helpers against values worked out by hand. Pure functions are called while a
 * table of ScalarCase rows is being built, and ExpectCases then compares the finished results, so
 * a row needs nothing but a name, a result and an expectation. SmoothDamp is different because it
 * carries state in the velocity its caller passes by reference. Its tests therefore run many small
 * steps, feeding each returned value and the same velocity variable into the next call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Mathf.h"

namespace sk {
namespace {

// Actual is already computed when the row is created, so Name is the only hint in a failure
// message about which call went wrong.
struct ScalarCase {
  const char* Name;
  float Actual;
  float Expected;
};

// The tolerance is absolute. Floats between 256 and 512 lie about 3e-5 apart, so for angles such
// as 350 or 370 the default of 1e-5 demands the exact value.
void ExpectCases(const std::vector<ScalarCase>& cases, float tolerance = 1e-5f) {
  for (const ScalarCase& c : cases) EXPECT_NEAR(c.Actual, c.Expected, tolerance) << c.Name;
}

TEST(Mathf, ClampAndInterpolation) {
  // The quarter row of SmoothStep is 3 * 0.0625 - 2 * 0.015625 = 0.15625, times the range of 10.
  // Reversed InverseLerp is (3.5 - 4) / (2 - 4) = 0.25, and an empty range must give 0 instead of
  // a division by zero.
  ExpectCases({
      {"Clamp inside", Mathf::Clamp(0.5f, 0.0f, 1.0f), 0.5f},
      {"Clamp below", Mathf::Clamp(-2.0f, -1.0f, 1.0f), -1.0f},
      {"Clamp above", Mathf::Clamp(7.0f, -1.0f, 1.0f), 1.0f},
      {"Clamp01 above", Mathf::Clamp01(1.5f), 1.0f},
      {"Lerp inside", Mathf::Lerp(2.0f, 4.0f, 0.25f), 2.5f},
      {"Lerp t above 1 is clamped", Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f},
      {"Lerp t below 0 is clamped", Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f},
      {"LerpUnclamped extrapolates", Mathf::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f},
      {"InverseLerp", Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f},
      {"InverseLerp reversed", Mathf::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f},
      {"InverseLerp clamped", Mathf::InverseLerp(2.0f, 4.0f, 5.0f), 1.0f},
      {"InverseLerp empty range", Mathf::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f},
      {"SmoothStep middle", Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
      {"SmoothStep quarter", Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f},
      {"SmoothStep clamped", Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f},
      {"MoveTowards step", Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
      {"MoveTowards step down", Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f},
      {"MoveTowards arrives", Mathf::MoveTowards(0.0f, 10.0f, 20.0f), 10.0f},
  });
  // Integer arguments mixed with a float pick the float form instead of being ambiguous.
  EXPECT_EQ(Mathf::Clamp(2.5f, 0, 1), 1.0f);
}

TEST(Mathf, RepeatAndPingPong) {
  // Repeat shifts by whole lengths into [0, length): -725 + 3 * 360 = 355. PingPong has a period
  // of twice the length, so with length 2 an input of 3 gives 4 - 3 = 1, and -1 is the same point
  // of the cycle as 3.
  ExpectCases({
      {"Repeat past length", Mathf::Repeat(370.0f, 360.0f), 10.0f},
      {"Repeat negative", Mathf::Repeat(-10.0f, 360.0f), 350.0f},
      {"Repeat at length is the start", Mathf::Repeat(360.0f, 360.0f), 0.0f},
      {"Repeat tiny negative stays below length", Mathf::Repeat(-1e-6f, 360.0f), 0.0f},
      {"Repeat several lengths", Mathf::Repeat(-725.0f, 360.0f), 355.0f},
      {"Repeat zero length", Mathf::Repeat(5.0f, 0.0f), 0.0f},
      {"PingPong rising", Mathf::PingPong(1.0f, 2.0f), 1.0f},
      {"PingPong top", Mathf::PingPong(2.0f, 2.0f), 2.0f},
      {"PingPong falling", Mathf::PingPong(3.0f, 2.0f), 1.0f},
      {"PingPong back at 0", Mathf::PingPong(4.0f, 2.0f), 0.0f},
      {"PingPong negative", Mathf::PingPong(-1.0f, 2.0f), 1.0f},
      {"PingPong zero length", Mathf::PingPong(3.0f, 0.0f), 0.0f},
  });
  // Adding 360 to -1e-6 rounds to exactly 360.0f, which would break the half-open range, so the
  // result has to fold to the start.
  EXPECT_LT(Mathf::Repeat(-1e-6f, 360.0f), 360.0f);
}

TEST(Mathf, Angles) {
  // Differences lie in (-180, 180]: from -30 to 400 is 430, less one turn is 70. LerpAngle and an
  // unfinished MoveTowardsAngle step are not wrapped, hence 370 and -10, while arriving returns
  // the target as it was given, 10 and not 370.
  ExpectCases({
      {"DeltaAngle plain", Mathf::DeltaAngle(0.0f, 90.0f), 90.0f},
      {"DeltaAngle the short way back", Mathf::DeltaAngle(0.0f, 270.0f), -90.0f},
      {"DeltaAngle across 0 up", Mathf::DeltaAngle(350.0f, 10.0f), 20.0f},
      {"DeltaAngle across 0 down", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
      {"DeltaAngle half turn is +180", Mathf::DeltaAngle(0.0f, 180.0f), 180.0f},
      {"DeltaAngle half turn back is +180", Mathf::DeltaAngle(180.0f, 0.0f), 180.0f},
      {"DeltaAngle of -180 is +180", Mathf::DeltaAngle(0.0f, -180.0f), 180.0f},
      {"DeltaAngle full turns", Mathf::DeltaAngle(0.0f, 720.0f), 0.0f},
      {"DeltaAngle beyond a turn", Mathf::DeltaAngle(-30.0f, 400.0f), 70.0f},
      {"LerpAngle across 0", Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
      {"LerpAngle clamped", Mathf::LerpAngle(350.0f, 10.0f, 3.0f), 370.0f},
      {"MoveTowardsAngle step across 0", Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
      {"MoveTowardsAngle arrives at the target", Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f},
      {"MoveTowardsAngle the short way down", Mathf::MoveTowardsAngle(10.0f, 300.0f, 20.0f), -10.0f},
  });
  EXPECT_NEAR(Mathf::Deg2Rad * 180.0f, 3.14159265f, 1e-6f);
  EXPECT_NEAR(Mathf::Rad2Deg * Mathf::Deg2Rad, 1.0f, 1e-6f);
}

TEST(Mathf, SignAndApproximately) {
  // Both zeros count as positive, so the result is not 0 for them.
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);

  struct Case {
    float A, B;
    bool Expected;
  };
  // The allowed gap grows with the values: at 1e6 a gap of 0.5 passes and 2 fails, while at 1 a
  // gap of 1e-5 already fails. Next to 0 there is almost no slack, so even 1e-30 differs.
  const Case cases[] = {
      {1.0f, 1.0f, true},         {1.0f, 1.0000001f, true}, {1.0f, 1.00001f, false}, {1e6f, 1e6f + 0.5f, true},
      {1e6f, 1e6f + 2.0f, false}, {0.0f, 0.0f, true},       {0.0f, 1e-30f, false},   {-1.0f, 1.0f, false},
  };
  // Each pair is tried in both orders because the result must not depend on which argument sets
  // the scale.
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::Approximately(c.A, c.B), c.Expected) << c.A << " vs " << c.B;
    EXPECT_EQ(Mathf::Approximately(c.B, c.A), c.Expected) << c.B << " vs " << c.A;
  }
  EXPECT_GT(Mathf::Epsilon, 0.0f);
  EXPECT_TRUE(std::isinf(Mathf::Infinity));
}

// Runs SmoothDamp in small steps for a while and returns the value reached.
float RunSmoothDamp(float from, float to, float smoothTime, float maxSpeed, float seconds, float step,
                    float& velocity) {
  float value = from;
  // Stopping half a step early keeps rounding in the summed t from adding or dropping a step: 0.15
  // s at 0.001 s gives 150 steps.
  for (float t = 0.0f; t < seconds - step * 0.5f; t += step)
    value = Mathf::SmoothDamp(value, to, velocity, smoothTime, maxSpeed, step);
  return value;
}

TEST(Mathf, SmoothDampFollowsACriticallyDampedSpring) {
  // A critically damped spring with omega = 2 / smoothTime, starting at rest a distance D
  // away, is D (1 + omega t) e^(-omega t) away after t seconds.
  const float smoothTime = 0.3f;
  const float omega = 2.0f / smoothTime;
  for (float t : {0.15f, 0.3f, 0.6f}) {
    float velocity = 0.0f;
    float value = RunSmoothDamp(0.0f, 10.0f, smoothTime, Mathf::Infinity, t, 0.001f, velocity);
    // The formula gives the distance still to go, so it is taken from 10. At t = 0.3, omega * t is
    // 2 and the value is 10 - 30 * e^-2, about 5.94.
    float exact = 10.0f - 10.0f * (1.0f + omega * t) * std::exp(-omega * t);
    EXPECT_NEAR(value, exact, 0.01f) << "after " << t << " s";
  }
}

TEST(Mathf, SmoothDampArrivesWithoutOvershoot) {
  for (float target : {10.0f, -10.0f}) {
    float velocity = 0.0f;
    float value = 0.0f;
    for (int i = 0; i < 200; ++i) {
      float next = Mathf::SmoothDamp(value, target, velocity, 0.3f, Mathf::Infinity, 0.02f);
      EXPECT_LE(std::fabs(next), 10.0f) << "step " << i;
      // Starting from 0, the absolute value measures progress towards either target. Equality is
      // allowed because the value stops changing once it has arrived.
      EXPECT_GE(std::fabs(next), std::fabs(value)) << "moved away at step " << i;
      value = next;
    }
    EXPECT_NEAR(value, target, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-2f);
  }
}

TEST(Mathf, SmoothDampRespectsMaxSpeedAndZeroTime) {
  float velocity = 0.0f;
  float value = 0.0f;
  const float maxSpeed = 2.0f;
  const float step = 0.02f;
  for (int i = 0; i < 100; ++i) {
    float next = Mathf::SmoothDamp(value, 100.0f, velocity, 0.5f, maxSpeed, step);
    // The limit is 0.04 per step; the factor 1.001 only absorbs float rounding in the subtraction.
    EXPECT_LE(next - value, maxSpeed * step * 1.001f) << "step " << i;
    value = next;
  }
  EXPECT_GT(value, 2.0f);  // it did move: 2 s at up to 2 m/s

  // A step of zero time must leave value and velocity alone. Dividing the distance moved by the
  // step would be 0 / 0 here and would poison later calls through velocity.
  velocity = 5.0f;
  EXPECT_EQ(Mathf::SmoothDamp(3.0f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 3.0f);
  EXPECT_EQ(velocity, 5.0f);
}

}  // namespace
}  // namespace sk
