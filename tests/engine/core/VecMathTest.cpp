/*
 * Pins down the conventions of the vector and quaternion helpers: x is right, y is up, z is
 * forward, and angles are in degrees. Expected rotations are mostly written with Euler or
 * AngleAxis, whose sense and order are fixed first by turning the axis vectors, so a fault there
 * also shows up in the later tests. VecNear, SameRotation and EulerNear do the comparing and are
 * themselves built on Distance, Angle, EulerAngles and DeltaAngle. Degenerate input, such as zero
 * vectors, parallel or opposite directions and the gimbal poles, is covered next to the ordinary
 * cases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"

namespace sk {

namespace {

::testing::AssertionResult VecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  // This measures the straight distance, not each component. A NaN makes the comparison false and
  // so counts as a failure.
  if (VecMath::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Same rotation (q and -q alike).
::testing::AssertionResult SameRotation(const Quat& actual, const Quat& expected) {
  // The limit is in degrees. Comparing the four components instead would reject -q, although it is
  // the same rotation.
  if (VecMath::Angle(actual, expected) < 0.01f) return ::testing::AssertionSuccess();
  Vec3 e = VecMath::EulerAngles(actual);
  return ::testing::AssertionFailure() << "rotations differ by " << VecMath::Angle(actual, expected)
                                       << " degrees (actual reads " << e.x << ", " << e.y << ", " << e.z << ")";
}

// Euler angles equal up to whole turns, each read back in [0, 360).
::testing::AssertionResult EulerNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
  for (int i = 0; i < 3; ++i) {
    // The range has to be checked separately, because DeltaAngle ignores whole turns and would
    // accept 370 for 10.
    if (actual[i] < 0.0f || actual[i] >= 360.0f)
      return ::testing::AssertionFailure() << "component " << i << " = " << actual[i] << " is outside [0, 360)";
    // The wrapped difference lets 359.9999 match an expected 0, which a plain subtraction would
    // report as almost a full turn.
    if (std::fabs(Mathf::DeltaAngle(actual[i], expected[i])) > tolerance)
      return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                           << expected.x << ", " << expected.y << ", " << expected.z << ")";
  }
  return ::testing::AssertionSuccess();
}

TEST(VecMath, RotationSenseOfEachAxis) {
  struct Case {
    const char* Name;
    Quat Rotation;
    Vec3 Input;
    Vec3 Expected;
  };
  // Euler takes pitch, yaw and roll, the turns about x, y and z. Each quarter turn moves one axis
  // exactly onto another, so a flipped sign lands on the opposite axis and can't pass. The long
  // axis shows that AngleAxis normalizes, and the zero axis that it returns no turn instead of
  // NaN.
  const Case cases[] = {
      {"yaw +90 turns forward to right", VecMath::Euler(0, 90, 0), VecMath::Forward, VecMath::Right},
      {"yaw +90 turns right to back", VecMath::Euler(0, 90, 0), VecMath::Right, VecMath::Back},
      {"yaw -90 turns forward to left", VecMath::Euler(0, -90, 0), VecMath::Forward, VecMath::Left},
      {"pitch +90 tilts forward down", VecMath::Euler(90, 0, 0), VecMath::Forward, VecMath::Down},
      {"pitch +90 tilts up to forward", VecMath::Euler(90, 0, 0), VecMath::Up, VecMath::Forward},
      {"roll +90 turns right to up", VecMath::Euler(0, 0, 90), VecMath::Right, VecMath::Up},
      {"roll +90 turns up to left", VecMath::Euler(0, 0, 90), VecMath::Up, VecMath::Left},
      {"angle-axis about up", VecMath::AngleAxis(90, VecMath::Up), VecMath::Forward, VecMath::Right},
      {"angle-axis about a long axis", VecMath::AngleAxis(90, Vec3(0, 5, 0)), VecMath::Forward, VecMath::Right},
      {"zero axis is no turn", VecMath::AngleAxis(90, VecMath::Zero), VecMath::Forward, VecMath::Forward},
      {"yaw 45", VecMath::Euler(0, 45, 0), VecMath::Forward, Vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f))},
  };
  for (const Case& c : cases) EXPECT_TRUE(VecNear(VecMath::Rotate(c.Rotation, c.Input), c.Expected)) << c.Name;

  // The cross products follow the same cycle as the rotations: a positive turn about up takes
  // forward to right, and up cross forward is right.
  EXPECT_TRUE(VecNear(VecMath::Cross(VecMath::Right, VecMath::Up), VecMath::Forward));
  EXPECT_TRUE(VecNear(VecMath::Cross(VecMath::Up, VecMath::Forward), VecMath::Right));
}

TEST(VecMath, EulerComposesRollThenPitchThenYaw) {
  const float x = 30, y = 40, z = 50;
  // In a quaternion product the rightmost factor acts first, so this reads roll, then pitch, then
  // yaw.
  Quat expected = VecMath::AngleAxis(y, VecMath::Up) * VecMath::AngleAxis(x, VecMath::Right) *
                  VecMath::AngleAxis(z, VecMath::Forward);
  EXPECT_TRUE(SameRotation(VecMath::Euler(x, y, z), expected));
  EXPECT_TRUE(SameRotation(VecMath::Euler(Vec3(x, y, z)), expected));
  // Pitch and yaw swapped must give a different rotation. Otherwise the chosen angles could not
  // tell the two orders apart.
  Quat otherOrder = VecMath::AngleAxis(x, VecMath::Right) * VecMath::AngleAxis(y, VecMath::Up) *
                    VecMath::AngleAxis(z, VecMath::Forward);
  EXPECT_FALSE(SameRotation(VecMath::Euler(x, y, z), otherOrder));

  // Pitch before yaw: forward dips to down, and yaw leaves down alone (yaw first would end
  // at right). Roll before yaw: right rolls to up, and yaw leaves up alone.
  EXPECT_TRUE(VecNear(VecMath::Rotate(VecMath::Euler(90, 90, 0), VecMath::Forward), VecMath::Down));
  EXPECT_TRUE(VecNear(VecMath::Rotate(VecMath::Euler(0, 90, 90), VecMath::Right), VecMath::Up));
  // Roll before pitch: right rolls to up, then pitch tilts up to forward.
  EXPECT_TRUE(VecNear(VecMath::Rotate(VecMath::Euler(90, 0, 90), VecMath::Right), VecMath::Forward));
}

TEST(VecMath, EulerAnglesReadBack) {
  struct Case {
    Vec3 Input;
    Vec3 Expected;
  };
  // A pitch p beyond 90 equals 180 - p with yaw and roll each turned by 180, so 120 reads as 60.
  // At the poles yaw and roll turn about the same vertical line and only their combination is
  // known: at pitch 90 it is yaw minus roll, 30 - 20 = 10, and at -90 it is their sum, 30 + 20 =
  // 50.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, 0, 0}, {350, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 0, 370}, {0, 0, 10}},
      {{0, 0, 0}, {0, 0, 0}},
      {{45, 135, 300}, {45, 135, 300}},
      {{-45, -170, -5}, {315, 190, 355}},
      {{0, 180, 0}, {0, 180, 0}},
      {{89, 10, 20}, {89, 10, 20}},
      // Pitch beyond 90 reads back as the equivalent pitch below 90, turned round.
      {{120, 0, 0}, {60, 180, 180}},
      // Straight up or down: the turn about the vertical goes to yaw, roll reads 0.
      {{90, 30, 0}, {90, 30, 0}},
      {{-90, 30, 0}, {270, 30, 0}},
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
  };
  for (const Case& c : cases) {
    // The tolerance is wider than the helper's default because, close to a pole, a tiny rounding
    // error in the quaternion shifts the angles far more than elsewhere.
    Vec3 read = VecMath::EulerAngles(VecMath::Euler(c.Input));
    EXPECT_TRUE(EulerNear(read, c.Expected, 0.01f))
        << "Euler(" << c.Input.x << ", " << c.Input.y << ", " << c.Input.z << ")";
  }
}

TEST(VecMath, EulerAnglesRebuildTheSameRotation) {
  // Over a grid that includes the gimbal poles and angles just beside them.
  const float pitches[] = {-180, -120, -90, -89.99f, -60, 0, 30, 89.9f, 89.99f, 90, 150, 270};
  // Yaw and roll both run through these seven values for each of the twelve pitches, 588 rotations
  // in all.
  const float others[] = {-170, -90, 0, 15, 90, 179, 260};
  for (float x : pitches)
    for (float y : others)
      for (float z : others) {
        Quat q = VecMath::Euler(x, y, z);
        Vec3 e = VecMath::EulerAngles(q);
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(e[i], 0.0f);
          // The upper bound is strict: a tiny negative angle plus 360 can round to 360 itself and
          // must then read as 0.
          EXPECT_LT(e[i], 360.0f);
        }
        // The rotations are compared, not the angles, because the triple read back may differ from
        // the input: a pitch of 150 comes back as 30 with yaw and roll turned round. Approximately
        // allows about 0.16 degrees, which leaves room for the lost precision beside the poles.
        EXPECT_TRUE(VecMath::Approximately(VecMath::Euler(e), q))
            << "Euler(" << x << ", " << y << ", " << z << ") reads back (" << e.x << ", " << e.y << ", " << e.z
            << "), off by " << VecMath::Angle(VecMath::Euler(e), q) << " deg";
      }
}

TEST(VecMath, LookRotation) {
  struct Case {
    const char* Name;
    Vec3 Forward;
    Vec3 Up;
    Quat Expected;
  };
  // Up only settles the roll. Of the slanted up (0, 1, 1), the part along forward is dropped and
  // (0, 1, 0) remains, hence identity. Roll +90 turns up to left, so an up vector pointing right
  // needs -90.
  const Case cases[] = {
      {"along +z is identity", VecMath::Forward, VecMath::Up, VecMath::Identity},
      {"along +x is yaw 90", Vec3(1, 0, 0), VecMath::Up, VecMath::Euler(0, 90, 0)},
      {"length does not matter", Vec3(5, 0, 0), VecMath::Up, VecMath::Euler(0, 90, 0)},
      {"along -z is yaw 180", VecMath::Back, VecMath::Up, VecMath::Euler(0, 180, 0)},
      {"down and forward pitches 45", VecMath::Normalize(Vec3(0, -1, 1)), VecMath::Up, VecMath::Euler(45, 0, 0)},
      {"up and left", Vec3(-1, 1, 0), VecMath::Up, VecMath::Euler(-45, 270, 0)},
      {"up towards right rolls -90", VecMath::Forward, VecMath::Right, VecMath::Euler(0, 0, -90)},
      {"slanted up is made perpendicular", VecMath::Forward, Vec3(0, 1, 1), VecMath::Identity},
      {"zero forward is identity", VecMath::Zero, VecMath::Up, VecMath::Identity},
  };
  for (const Case& c : cases) EXPECT_TRUE(SameRotation(VecMath::LookRotation(c.Forward, c.Up), c.Expected)) << c.Name;

  EXPECT_TRUE(EulerNear(VecMath::EulerAngles(VecMath::LookRotation(Vec3(0, -1, 1))), Vec3(45, 0, 0)));
  // A rotation that looks along a vector below the horizon has the pitch asin(-y / length).
  Vec3 low(3, -2, 4);
  // Looking down is a positive pitch. Here the horizontal distance is 5 and the drop is 2, so the
  // angle is about 21.8 degrees.
  float pitch = VecMath::EulerAngles(VecMath::LookRotation(low)).x;
  EXPECT_NEAR(pitch, std::asin(2.0f / VecMath::Magnitude(low)) * Mathf::Rad2Deg, 1e-3f);
}

TEST(VecMath, LookRotationAlongUpIsStillARotation) {
  // When up is parallel to forward, or zero, their cross product vanishes and gives no right axis.
  // The roll is then open, so only unit length and the forward direction are checked; dividing by
  // the zero length would give NaN.
  for (Vec3 forward : {VecMath::Up, VecMath::Down, Vec3(0, 3, 0)}) {
    for (Vec3 up : {VecMath::Up, VecMath::Zero}) {
      Quat q = VecMath::LookRotation(forward, up);
      EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
      EXPECT_TRUE(VecNear(VecMath::Rotate(q, VecMath::Forward), VecMath::Normalize(forward)));
    }
  }
}

TEST(VecMath, FromToRotation) {
  // Exactly opposite vectors have no cross product to serve as an axis, and any perpendicular one
  // will do, so the loop checks only where the vector ends up. The last pair is almost opposite:
  // its cross product is only about 1e-4 long, which makes the axis sensitive to rounding.
  const Vec3 pairs[][2] = {
      {VecMath::Forward, VecMath::Right},     {VecMath::Forward, VecMath::Back},  {VecMath::Up, VecMath::Down},
      {VecMath::Right, VecMath::Left},        {Vec3(1, 2, 3), Vec3(-3, 0.5f, 2)}, {Vec3(0, 0, 2), Vec3(0, 0, 7)},
      {Vec3(1, 1, 0), Vec3(-1, -1.0001f, 0)},
  };
  for (const auto& p : pairs) {
    Quat q = VecMath::FromToRotation(p[0], p[1]);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    // Both vectors are normalized first because a rotation can't change length. The looser 1e-4 is
    // for the nearly opposite pair.
    EXPECT_TRUE(VecNear(VecMath::Rotate(q, VecMath::Normalize(p[0])), VecMath::Normalize(p[1]), 1e-4f));
  }
  // The loop would also accept an extra twist about the target vector. Comparing with a pure yaw
  // of 90 shows that the turn is the direct one.
  EXPECT_TRUE(SameRotation(VecMath::FromToRotation(VecMath::Forward, VecMath::Right), VecMath::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(VecMath::FromToRotation(VecMath::Zero, VecMath::Right), VecMath::Identity));
}

TEST(VecMath, AnglesBetweenRotations) {
  EXPECT_NEAR(VecMath::Angle(VecMath::Identity, VecMath::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // The angle is the shorter way round, 20 and not 340.
  EXPECT_NEAR(VecMath::Angle(VecMath::Euler(0, 10, 0), VecMath::Euler(0, 350, 0)), 20.0f, 1e-3f);
  EXPECT_NEAR(VecMath::Angle(VecMath::Identity, VecMath::Euler(0, 0, 180)), 180.0f, 1e-3f);
  Quat q = VecMath::Euler(10, 20, 30);
  // The dot product of q and -q is -1, so its sign must be ignored or this would read as a full
  // turn.
  EXPECT_NEAR(VecMath::Angle(q, -q), 0.0f, 1e-3f);  // the same rotation
  // The half angle's cosine differs from 1 by only about 4e-9, which a float can't hold. An angle
  // taken from the arc cosine of the dot alone would read 0 here.
  EXPECT_NEAR(VecMath::Angle(VecMath::Identity, VecMath::AngleAxis(0.01f, VecMath::Up)), 0.01f, 1e-4f);
  // The dot of two unit quaternions is the cosine of half the angle between them, so a half turn
  // gives cos 90 = 0.
  EXPECT_NEAR(VecMath::Dot(VecMath::Identity, VecMath::Euler(0, 180, 0)), 0.0f, 1e-6f);
  EXPECT_TRUE(SameRotation(VecMath::Inverse(q) * q, VecMath::Identity));
}

TEST(VecMath, AnglesBetweenVectors) {
  struct Case {
    const char* Name;
    Vec3 From, To, Axis;
    float Unsigned, Signed;
  };
  // The axis supplies only the sign, through the side on which the cross product of From and To
  // lies. Forward cross right is (0, 1, 0), and its dot with (0, 1, 5) is 1, so the result stays
  // +90. Opposite vectors have a zero cross product and count as +180, and a zero vector gives 0.
  const Case cases[] = {
      {"forward to right about up", VecMath::Forward, VecMath::Right, VecMath::Up, 90, 90},
      {"forward to left about up", VecMath::Forward, VecMath::Left, VecMath::Up, 90, -90},
      {"forward to right about down", VecMath::Forward, VecMath::Right, VecMath::Down, 90, -90},
      {"forward to down about right", VecMath::Forward, VecMath::Down, VecMath::Right, 90, 90},
      {"right to up about forward", VecMath::Right, VecMath::Up, VecMath::Forward, 90, 90},
      {"forward to diagonal", VecMath::Forward, Vec3(1, 0, 1), VecMath::Up, 45, 45},
      {"lengths do not matter", Vec3(0, 0, 3), Vec3(-0.5f, 0, 0), VecMath::Up, 90, -90},
      {"same direction", VecMath::Forward, Vec3(0, 0, 4), VecMath::Up, 0, 0},
      {"opposite", VecMath::Forward, VecMath::Back, VecMath::Up, 180, 180},
      {"zero vector", VecMath::Zero, VecMath::Right, VecMath::Up, 0, 0},
      {"axis off the plane still picks the side", VecMath::Forward, VecMath::Right, Vec3(0, 1, 5), 90, 90},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(VecMath::Angle(c.From, c.To), c.Unsigned, 1e-3f) << c.Name;
    EXPECT_NEAR(VecMath::SignedAngle(c.From, c.To, c.Axis), c.Signed, 1e-3f) << c.Name;
  }
  // The sign agrees with the rotation sense: turning v by a about axis measures a.
  for (float a : {-170.0f, -45.0f, 0.5f, 30.0f, 120.0f}) {
    // Up is perpendicular to the axis, so the full turn shows in the measured angle. The values
    // stay inside -180 to 180, where the signed angle is unique.
    Vec3 v = VecMath::Rotate(VecMath::AngleAxis(a, VecMath::Right), VecMath::Up);
    EXPECT_NEAR(VecMath::SignedAngle(VecMath::Up, v, VecMath::Right), a, 1e-3f);
  }
}

TEST(VecMath, RotateTowards) {
  Quat target = VecMath::Euler(0, 90, 0);
  Quat step = VecMath::RotateTowards(VecMath::Identity, target, 30);
  EXPECT_TRUE(SameRotation(step, VecMath::Euler(0, 30, 0)));
  // The last argument is the largest turn in degrees. Asking for 200 when only 90 remain must stop
  // at the target and not pass it.
  EXPECT_TRUE(SameRotation(VecMath::RotateTowards(VecMath::Identity, target, 200), target));
  // With no angle left, a fraction formed as step / angle would divide by zero.
  EXPECT_TRUE(SameRotation(VecMath::RotateTowards(target, target, 5), target));
  // The short way round, even when the target is given as its negative.
  EXPECT_TRUE(SameRotation(VecMath::RotateTowards(VecMath::Identity, -target, 30), VecMath::Euler(0, 30, 0)));
}

TEST(VecMath, NlerpAndSlerp) {
  const Quat a = VecMath::Identity;
  const Quat b = VecMath::Euler(0, 90, 0);
  struct Case {
    const char* Name;
    Quat Actual, Expected;
  };
  const Case cases[] = {
      {"nlerp start", VecMath::Nlerp(a, b, 0), a},
      {"nlerp end", VecMath::Nlerp(a, b, 1), b},
      {"nlerp t below 0 is clamped", VecMath::Nlerp(a, b, -1), a},
      {"nlerp t above 1 is clamped", VecMath::Nlerp(a, b, 2), b},
      {"nlerp middle", VecMath::Nlerp(a, b, 0.5f), VecMath::Euler(0, 45, 0)},
      {"nlerp takes the short way", VecMath::Nlerp(a, -b, 0.5f), VecMath::Euler(0, 45, 0)},
      {"slerp quarter is a quarter angle", VecMath::Slerp(a, b, 0.25f), VecMath::Euler(0, 22.5f, 0)},
      {"slerp clamped", VecMath::Slerp(a, b, 3), b},
      {"slerp takes the short way", VecMath::Slerp(a, -b, 0.5f), VecMath::Euler(0, 45, 0)},
      {"slerp unclamped extrapolates", VecMath::SlerpUnclamped(a, b, 1.5f), VecMath::Euler(0, 135, 0)},
  };
  // A straight blend of two unit quaternions is too short, here about 0.92 at the middle, so the
  // length check shows that Nlerp normalizes again. The -b rows fail if the blend does not flip
  // one input when the dot is negative.
  for (const Case& c : cases) {
    EXPECT_NEAR(glm::length(c.Actual), 1.0f, 1e-5f) << c.Name;
    EXPECT_TRUE(SameRotation(c.Actual, c.Expected)) << c.Name;
  }
  // Nlerp is not uniform in angle: at a quarter it falls short of the slerp's 22.5 degrees.
  EXPECT_LT(VecMath::Angle(a, VecMath::Nlerp(a, b, 0.25f)), 22.4f);
}

TEST(VecMath, ApproximateEqualityThresholds) {
  struct VecCase {
    Vec3 A, B;
    bool Expected;
  };
  // The threshold is a squared distance of 9.99999944e-11, i.e. a distance of about 1e-5.
  const VecCase vecCases[] = {
      {Vec3(0), Vec3(0), true},
      {Vec3(0), Vec3(9.9e-6f, 0, 0), true},
      {Vec3(0), Vec3(1.001e-5f, 0, 0), false},
      {Vec3(5, 5, 5), Vec3(5, 5, 5.000009f), true},
      {Vec3(0), Vec3(7.5e-6f, 7.5e-6f, 0), false},  // each axis close, the distance is not
      {Vec3(0), Vec3(7e-6f, 7e-6f, 0), true},
  };
  // Two offsets of 7.5e-6 make a distance of about 1.06e-5 and fail, while two of 7e-6 make 9.9e-6
  // and pass. A test of each axis alone would accept both.
  for (const VecCase& c : vecCases)
    EXPECT_EQ(VecMath::Approximately(c.A, c.B), c.Expected) << c.B.x << ", " << c.B.y << ", " << c.B.z;

  // A dot above 0.999999 means a turn of less than about 0.162 degrees.
  struct QuatCase {
    Quat A, B;
    bool Expected;
  };
  // The dot is the cosine of half the extra turn: 0.14 degrees gives about 0.99999925, above the
  // limit, and 0.18 gives about 0.9999988, below it. The negated rows show that the sign is
  // ignored without letting a larger turn through.
  const Quat q = VecMath::Euler(20, 40, 60);
  const QuatCase quatCases[] = {
      {q, q, true},
      {q, -q, true},
      {q, q * VecMath::AngleAxis(0.14f, VecMath::Up), true},
      {q, q * VecMath::AngleAxis(0.18f, VecMath::Up), false},
      {q, -(q * VecMath::AngleAxis(0.18f, VecMath::Right)), false},
  };
  for (const QuatCase& c : quatCases)
    EXPECT_EQ(VecMath::Approximately(c.A, c.B), c.Expected) << VecMath::Angle(c.A, c.B) << " deg";
}

TEST(VecMath, VectorHelpers) {
  struct Case {
    const char* Name;
    Vec3 Actual, Expected;
  };
  // Projecting (1, 2, 3) on (0, 2, 0) scales the target by 4 / 4 = 1, so its length cancels out,
  // and the plane version keeps the rest, (1, 0, 3). The zero rows and the move in place each have
  // a length of 0 to divide by and must still give finite vectors.
  const Case cases[] = {
      {"normalize", VecMath::Normalize(Vec3(0, 3, 4)), Vec3(0, 0.6f, 0.8f)},
      {"normalize zero stays zero", VecMath::Normalize(VecMath::Zero), VecMath::Zero},
      {"normalize below 1e-5 is zero", VecMath::Normalize(Vec3(1e-6f, 0, 0)), VecMath::Zero},
      {"clamp magnitude shortens", VecMath::ClampMagnitude(Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2, 0)},
      {"clamp magnitude keeps short", VecMath::ClampMagnitude(Vec3(3, 4, 0), 10), Vec3(3, 4, 0)},
      {"project", VecMath::Project(Vec3(1, 2, 3), Vec3(0, 2, 0)), Vec3(0, 2, 0)},
      {"project on zero", VecMath::Project(Vec3(1, 2, 3), VecMath::Zero), VecMath::Zero},
      {"project on plane", VecMath::ProjectOnPlane(Vec3(1, 2, 3), Vec3(0, 5, 0)), Vec3(1, 0, 3)},
      {"move towards steps", VecMath::MoveTowards(VecMath::Zero, Vec3(0, 10, 0), 3), Vec3(0, 3, 0)},
      {"move towards arrives", VecMath::MoveTowards(Vec3(1), Vec3(2), 20), Vec3(2)},
      {"move towards in place", VecMath::MoveTowards(Vec3(1), Vec3(1), 1), Vec3(1)},
      {"lerp", VecMath::Lerp(Vec3(0), Vec3(10, 20, 30), 0.5f), Vec3(5, 10, 15)},
      {"lerp clamped", VecMath::Lerp(Vec3(0), Vec3(10, 20, 30), 1.5f), Vec3(10, 20, 30)},
      {"lerp unclamped", VecMath::LerpUnclamped(Vec3(0), Vec3(1, 2, 3), -1), Vec3(-1, -2, -3)},
  };
  for (const Case& c : cases) EXPECT_TRUE(VecNear(c.Actual, c.Expected)) << c.Name;
  // The components are chosen for a whole result: 4 + 9 + 36 = 49, whose root is 7. The two points
  // of the distance check differ by the same (2, 3, 6).
  EXPECT_FLOAT_EQ(VecMath::Magnitude(Vec3(2, 3, 6)), 7.0f);
  EXPECT_FLOAT_EQ(VecMath::SqrMagnitude(Vec3(2, 3, 6)), 49.0f);
  EXPECT_FLOAT_EQ(VecMath::Distance(Vec3(1, 1, 1), Vec3(3, 4, 7)), 7.0f);
  EXPECT_FLOAT_EQ(VecMath::Dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32.0f);
}

TEST(VecMath, PoseTransforms) {
  const Vec3 position(1, 2, 3);
  const Quat rotation = VecMath::Euler(0, 90, 0);
  const Vec3 scale(2, 2, 2);
  // Scale first, then rotate, then move: local forward 1 becomes 2 m to the right.
  EXPECT_TRUE(VecNear(VecMath::TransformPoint(position, rotation, scale, VecMath::Forward), Vec3(3, 2, 3)));
  // Three different components expose swapped axes. Scaling gives (1, -2, 8), yaw 90 turns that
  // into (8, -2, -1), and adding the position gives (9, 0, 2).
  const Vec3 local(0.5f, -1, 4);
  Vec3 world = VecMath::TransformPoint(position, rotation, scale, local);
  // The fourth component of 1 makes the matrix apply its translation; with 0 it would transform a
  // direction. Both routes must agree so that points and matrices can be mixed.
  Vec4 byMatrix = VecMath::TRS(position, rotation, scale) * Vec4(local, 1);
  EXPECT_TRUE(VecNear(Vec3(byMatrix), world));
  EXPECT_TRUE(VecNear(VecMath::InverseTransformPoint(position, rotation, scale, world), local));
  // A flattened axis maps back to 0 instead of dividing by zero.
  Vec3 flat = VecMath::InverseTransformPoint(VecMath::Zero, VecMath::Identity, Vec3(1, 0, 1), Vec3(1, 5, 1));
  // The world height of 5 can't be recovered through a scale of 0, so y reads 0 while x and z
  // still convert back normally.
  EXPECT_TRUE(VecNear(flat, Vec3(1, 0, 1)));
}

}  // namespace
}  // namespace sk
