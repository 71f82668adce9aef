// Steering and brakes of the car: the steering limit with speed, counter-steer and yaw-rate
// help in a drift, turning on the spot, the share-out of brake and hand-brake torque, and the
// visual steering wheel. Most cases slide the car on ice (a road without friction), where
// nothing but the car's own help changes its velocity angle or yaw rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "CarTestSupport.h"
#include "engine/core/Mathf.h"

using namespace cartest;

namespace {

// A curve that is the same value everywhere.
sk::Json Constant(float value) {
  return sk::Json::array({sk::Json::array({0.0f, value}), sk::Json::array({1.0f, value})});
}

// The sports car on ice with a manual gearbox, full lock 25 degrees and curves simple enough to
// read the steering off: limit factor `limit`, steering rates `towards` and `away` (degrees
// per second), constant yaw-rate help.
struct IceCar {
  CarScene Scene;
  CarController* Car = nullptr;

  explicit IceCar(float limit = 1.0f, float towards = 200.0f, float away = 50.0f, float height = 0.1f,
                  bool steerLimit = true) {
    Scene.SetRoadStiffness(0.0f);
    Car = Scene.Car("SportsCar.json", sk::Vec3(0.0f, height, 0.0f), 0.0f, [&](sk::Json& d) {
      sk::Json& fields = CarFields(d);
      fields["Gearbox"]["AutomaticGearBox"] = false;
      sk::Json& steer = fields["Steer"];
      steer["MaxSteerAngle"] = 25.0f;
      steer["EnableSteerLimit"] = steerLimit;
      steer["SteerLimitCurve"] = Constant(limit);
      steer["SteerChangeSpeedToVelocity"] = Constant(towards);
      steer["SteerChangeSpeedFromVelocity"] = Constant(away);
      steer["AngularHelperCurve"] = Constant(1.0f);
      steer["PositiveChangeIntensity"] = Constant(0.05f);
      steer["OppositeChangeIntensity"] = Constant(0.08f);
      steer["HandBrakeAngularHelpCurve"] = Constant(0.03f);
    });
    Scene.Seconds(0.5);
  }

  void InGear(int gear) {
    for (int i = 0; i < gear; ++i) {
      Car->NextGear();
      Scene.Seconds(0.4);
    }
  }
  // Slides the car at `speed` m/s in the direction `angle` degrees to the right of its heading.
  void Slide(float speed, float angle) {
    const float radians = glm::radians(angle);
    Car->RB()->SetVelocity(sk::Vec3(std::sin(radians), 0.0f, std::cos(radians)) * speed);
  }
  float Yaw() const { return Car->RB()->AngularVelocity().y; }
};

// --- steering limit --------------------------------------------------------------------------

struct LimitCase {
  const char* Name;
  float Speed, Angle;  // the slide; speed 0 is standing
  bool SteerLimit;
  float Target;
};

class SteerLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SteerLimit, FullRightInputTargetsTheLimitedAngleOnlyWhenMovingForwards) {
  const LimitCase& c = GetParam();
  IceCar ice(0.4f, 100.0f, 100.0f, 0.1f, c.SteerLimit);
  if (c.Speed > 0.0f) ice.Slide(c.Speed, c.Angle);
  ice.Scene.Driver->Steering = 1.0f;
  ice.Scene.Seconds(1.5);
  EXPECT_NEAR(ice.Car->CurrentSteerAngle, c.Target, 1e-3f);
  // Each steering wheel takes its share.
  for (const auto& wheel : ice.Car->SteeringWheels)
    EXPECT_NEAR(PhysicsWheelOf(*wheel).SteerAngle, wheel->SteerPercent * c.Target, 1e-3f);
  EXPECT_EQ(PhysicsWheelOf(*ice.Car->Wheels[2]).SteerAngle, 0.0f) << "a rear wheel does not steer";
}

INSTANTIATE_TEST_SUITE_P(Cases, SteerLimit,
                         ::testing::Values(LimitCase{"Forwards", 10.0f, 0.0f, true, 10.0f},
                                           LimitCase{"Backwards", 5.0f, 180.0f, true, 25.0f},
                                           LimitCase{"Standing", 0.0f, 0.0f, true, 25.0f},
                                           LimitCase{"ForwardsWithoutLimit", 10.0f, 0.0f, false, 25.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SteerRate, TheLimitFactorScalesTheSteeringRateWithOrWithoutTheLimit) {
  for (bool steerLimit : {true, false}) {
    IceCar ice(0.4f, 100.0f, 100.0f, 0.1f, steerLimit);
    ice.Scene.Driver->Steering = 1.0f;
    ice.Scene.Steps(1);
    // 0.4 × 100 degrees per second for 0.02 s.
    EXPECT_NEAR(ice.Car->CurrentSteerAngle, 0.8f, 1e-4f) << (steerLimit ? "limit on" : "limit off");
  }
}

// --- drift help ------------------------------------------------------------------------------

struct DriftCase {
  const char* Name;
  float Speed, Angle;
  int Gear;
  float Input;
  float Target;
  // In the air the yaw help stays out of it (with steering input it would turn the car and so
  // change the slide); the counter-steer does not need the ground.
  float Height = 0.1f;
};

class DriftHelp : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftHelp, CounterSteersAShareOfTheSlideOnlyInAForwardDriftAtSpeed) {
  const DriftCase& c = GetParam();
  IceCar ice(1.0f, 200.0f, 50.0f, c.Height);
  ice.InGear(c.Gear);
  ice.Slide(c.Speed, c.Angle);
  ice.Scene.Driver->Steering = c.Input;
  ice.Scene.Seconds(1.0);
  EXPECT_NEAR(ice.Car->VelocityAngle(), c.Angle > 180.0f ? c.Angle - 360.0f : c.Angle, 0.05f) << "still sliding";
  EXPECT_NEAR(ice.Car->CurrentSteerAngle, c.Target, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriftHelp,
                         ::testing::Values(DriftCase{"SlideRight", 10.0f, 20.0f, 1, 0.0f, 16.0f},
                                           DriftCase{"SlideLeft", 10.0f, -20.0f, 1, 0.0f, -16.0f},
                                           DriftCase{"CounterSteerStopsAtFullLock", 10.0f, 40.0f, 1, 0.0f, 25.0f},
                                           DriftCase{"InputAddsToCounterSteer", 10.0f, 20.0f, 1, -0.5f, 3.5f, 30.0f},
                                           DriftCase{"SpinningFollowsTheInputAlone", 10.0f, 130.0f, 1, 0.0f, 0.0f},
                                           DriftCase{"SpinningRightInput", 10.0f, 130.0f, 1, 1.0f, 25.0f},
                                           DriftCase{"NeutralHasNoHelp", 10.0f, 20.0f, 0, 0.0f, 0.0f},
                                           DriftCase{"TooSlowForHelp", 1.4f, 20.0f, 1, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DriftHelp, TheWheelsTurnQuicklyTowardsTheSlideAndSlowlyAwayFromIt) {
  {
    IceCar ice(1.0f, 200.0f, 50.0f);
    ice.InGear(1);
    ice.Slide(10.0f, 20.0f);
    ice.Scene.Steps(1);  // from rest the angle is not yet moving: the slow rate
    EXPECT_NEAR(ice.Car->CurrentSteerAngle, 1.0f, 1e-3f);
    ice.Scene.Steps(1);  // now moving towards the slide: the quick rate
    EXPECT_NEAR(ice.Car->CurrentSteerAngle, 5.0f, 1e-3f);
  }
  {
    // Steering left against a slide to the right turns away from it: the slow rate throughout.
    IceCar ice(1.0f, 200.0f, 50.0f);
    ice.InGear(1);
    ice.Slide(10.0f, 20.0f);
    ice.Scene.Driver->Steering = -1.0f;
    ice.Scene.Steps(2);
    EXPECT_NEAR(ice.Car->CurrentSteerAngle, -2.0f, 1e-3f);
  }
}

struct YawCase {
  const char* Name;
  float Height;
  bool HandBrake;
  float StartYaw;
  float Change;  // of the yaw rate in one step (rad/s)
};

class YawHelp : public ::testing::TestWithParam<YawCase> {};

TEST_P(YawHelp, InADriftTheSteeringPushesTheYawRateWhileASteeringWheelTouchesTheGround) {
  const YawCase& c = GetParam();
  IceCar ice(1.0f, 200.0f, 50.0f, c.Height);
  ice.InGear(1);
  ice.Slide(10.0f, 20.0f);
  sk::Vec3 spin = ice.Car->RB()->AngularVelocity();
  spin.y = c.StartYaw;
  ice.Car->RB()->SetAngularVelocity(spin);
  ice.Scene.Driver->Steering = -1.0f;
  ice.Scene.Driver->HandBrakeHeld = c.HandBrake;
  const float before = ice.Yaw();
  ice.Scene.Steps(1);
  EXPECT_NEAR(ice.Yaw() - before, c.Change, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, YawHelp,
                         ::testing::Values(
                             // Left input on a car not yet turning: the agreeing intensity, 1 × −1 × 0.05.
                             YawCase{"OnTheGround", 0.1f, false, 0.0f, -0.05f},
                             // With the hand brake also 0.03 × −1 × (10 m/s / 30).
                             YawCase{"WithTheHandBrake", 0.1f, true, 0.0f, -0.06f},
                             // Left input while the car turns right: the opposing intensity.
                             YawCase{"AgainstTheRotation", 0.1f, false, 0.5f, -0.08f},
                             // Wheels in the air: no help, the car keeps its yaw rate.
                             YawCase{"InTheAir", 30.0f, false, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct FadeCase {
  const char* Name;
  float Speed;     // of the slide (m/s)
  float StartYaw;  // positive: the car turns right, against the left input
  float Change;    // of the yaw rate in one step (rad/s)
};

class OppositeHelpFade : public ::testing::TestWithParam<FadeCase> {};

// With the Opposite help fading in between 8 and 12 m/s, the help against the rotation is all
// there above 12 m/s, half of it at 10 m/s and none below 8 m/s; the help that agrees with the
// rotation is not faded.
TEST_P(OppositeHelpFade, TheHelpAgainstTheRotationFadesOutBelowDriftingSpeed) {
  const FadeCase& c = GetParam();
  IceCar ice;
  ice.Car->Steer.OppositeHelpFadeStartSpeed = 8.0f;
  ice.Car->Steer.OppositeHelpFadeEndSpeed = 12.0f;
  ice.InGear(1);
  ice.Slide(c.Speed, 20.0f);
  sk::Vec3 spin = ice.Car->RB()->AngularVelocity();
  spin.y = c.StartYaw;
  ice.Car->RB()->SetAngularVelocity(spin);
  ice.Scene.Driver->Steering = -1.0f;
  const float before = ice.Yaw();
  ice.Scene.Steps(1);
  EXPECT_NEAR(ice.Yaw() - before, c.Change, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, OppositeHelpFade,
                         ::testing::Values(FadeCase{"AboveTheEnd", 16.0f, 0.5f, -0.08f},
                                           FadeCase{"Halfway", 10.0f, 0.5f, -0.04f},
                                           FadeCase{"BelowTheStart", 5.0f, 0.5f, 0.0f},
                                           FadeCase{"AgreeingHelpBelowTheStart", 5.0f, 0.0f, -0.05f}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- turning on the spot ---------------------------------------------------------------------

class SpinHelp : public ::testing::TestWithParam<float> {};

TEST_P(SpinHelp, BothPedalsAtStandstillTurnTheCarOnTheSpot) {
  const float input = GetParam();
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json");
  ASSERT_NE(car, nullptr);
  scene.Seconds(0.5);
  const sk::Vec3 start = car->GetTransform().Position();
  ScriptedDriver& driver = *scene.Driver;
  driver.Throttle = 1.0f;
  driver.Brake = 1.0f;
  driver.Steering = input;
  scene.Seconds(3.0);
  const float turned = Heading(*car);
  const float moved = glm::length(car->GetTransform().Position() - start);
  std::printf("turned %.1f degrees in 3 s, moved %.2f m\n", turned, moved);
  EXPECT_GT(turned * input, 90.0f) << "turned " << turned << " degrees";
  EXPECT_LT(moved, 4.0f) << "within a car's length";
  EXPECT_LT(car->CurrentSpeed(), car->Steer.MinSpeedForHelp);
  EXPECT_GT(car->RB()->AngularVelocity().y * input, 0.5f);
  // The driven wheels spin while the others hold.
  for (const auto& wheel : car->Wheels) {
    if (wheel->DriveWheel) {
      EXPECT_EQ(PhysicsWheelOf(*wheel).BrakeTorque, 0.0f);
      EXPECT_GT(std::fabs(wheel->RPM()), 100.0f);
    } else {
      EXPECT_EQ(PhysicsWheelOf(*wheel).BrakeTorque, wheel->MaxBrakeTorque);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, SpinHelp, ::testing::Values(-1.0f, 1.0f),
                         [](const auto& info) { return std::string(info.param < 0.0f ? "Left" : "Right"); });

// --- brakes ----------------------------------------------------------------------------------

struct BrakeCase {
  const char* Name;
  float Throttle, Brake;
  bool HandBrake, Blocked;
  float Front, Rear;  // share of each wheel's MaxBrakeTorque
};

class Brakes : public ::testing::TestWithParam<BrakeCase> {};

TEST_P(Brakes, PedalHandBrakeAndBothPedalsShareOutTheBrakeTorque) {
  const BrakeCase& c = GetParam();
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, 0.0f), 0.0f,
                                 [](sk::Json& d) { CarFields(d)["Gearbox"]["AutomaticGearBox"] = false; });
  ASSERT_NE(car, nullptr);
  car->NextGear();
  scene.Seconds(0.5);
  ScriptedDriver& driver = *scene.Driver;
  driver.Throttle = c.Throttle;
  driver.Brake = c.Brake;
  driver.HandBrakeHeld = c.HandBrake;
  car->BlockControl = c.Blocked;
  scene.Steps(1);
  for (const auto& wheel : car->Wheels) {
    const float share = wheel->SteerPercent != 0.0f ? c.Front : c.Rear;
    EXPECT_FLOAT_EQ(PhysicsWheelOf(*wheel).BrakeTorque, share * wheel->MaxBrakeTorque) << wheel->Name();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Brakes,
                         ::testing::Values(BrakeCase{"FullPedal", 0.0f, 1.0f, false, false, 1.0f, 1.0f},
                                           BrakeCase{"HalfPedal", 0.0f, 0.5f, false, false, 0.5f, 0.5f},
                                           BrakeCase{"HandBrakeOverridesThePedal", 0.0f, 1.0f, true, false, 0.0f, 1.0f},
                                           BrakeCase{"HandBrakeAlone", 0.0f, 0.0f, true, false, 0.0f, 1.0f},
                                           BrakeCase{"BothPedalsFreeTheDrivenWheels", 1.0f, 1.0f, false, false, 1.0f,
                                                     0.0f},
                                           BrakeCase{"BlockedDriver", 0.0f, 1.0f, true, true, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Brakes, HandBrakeBringsTheCarToRestFromSpeed) {
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, -150.0f));
  ASSERT_NE(car, nullptr);
  ScriptedDriver& driver = *scene.Driver;
  driver.Throttle = 1.0f;
  ASSERT_GT(scene.Until([&] { return car->SpeedInHour() > 60.0f; }, 10.0), 0.0);
  driver.Throttle = 0.0f;
  driver.HandBrakeHeld = true;
  EXPECT_GT(scene.Until([&] { return car->CurrentSpeed() < 0.05f; }, 15.0), 0.0);
  for (const auto& wheel : car->Wheels)
    if (wheel->HandBrakeWheel) {
      EXPECT_EQ(wheel->RPM(), 0.0f) << "the hand-brake wheels are locked";
    }
}

// --- visual steering wheel -------------------------------------------------------------------

TEST(SteeringWheel, TurnsWithTheSteeringAboutItsColumnKeepingItsTilt) {
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json");
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(car->SteerWheel);
  const sk::Quat tilt = sk::VecMath::AngleAxis(car->SteerWheelStartXAngle, sk::VecMath::Right);
  scene.Steps(1);
  EXPECT_TRUE(sk::VecMath::Approximately(car->SteerWheel->LocalRotation(), tilt));

  // A third of full lock to the right turns the wheel a third of SteerWheelMaxAngle (270): its
  // top then points to the right.
  scene.Driver->Steering = 1.0f / 3.0f;
  scene.Seconds(1.0);
  ASSERT_NEAR(car->CurrentSteerAngle, car->Steer.MaxSteerAngle / 3.0f, 1e-3f);
  const sk::Quat expected = tilt * sk::VecMath::AngleAxis(90.0f, sk::VecMath::Back);
  EXPECT_TRUE(sk::VecMath::Approximately(car->SteerWheel->LocalRotation(), expected));
  const sk::Vec3 top = car->SteerWheel->Up();
  EXPECT_NEAR(top.x, 1.0f, 0.02f);
  EXPECT_NEAR(top.y, 0.0f, 0.02f);
}

}  // namespace
