// Engine and gearbox of the car: what the creation step works out, the rev limiter and its
// backfires, the coupling of engine and wheels, the automatic and the manual gearbox, boost,
// engine health and a blocked driver.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CarTestSupport.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "vehicle/DamageableObject.h"

using namespace cartest;

namespace {

// Moves a kinematic car along at a fixed velocity, so its wheels roll at a known speed.
class Conveyor : public sk::Component {
 public:
  // In metres per second along the world axes, as it is added straight to the body's position.
  sk::Vec3 Velocity{0.0f};
  void FixedUpdate() override {
    sk::Rigidbody* body = GetComponent<sk::Rigidbody>();
    body->MovePosition(body->Position() + Velocity * sk::Engine::Clock().FixedDeltaTime());
  }
};

// The mean keeps its sign, so wheels rolling backwards give a negative result. The car needs at
// least one drive wheel, or this divides by zero.
float MeanDriveWheelRpm(const CarController& car) {
  float sum = 0.0f;
  for (const auto& wheel : car.DriveWheels) sum += wheel->RPM();
  return sum / static_cast<float>(car.DriveWheels.size());
}

// --- creation --------------------------------------------------------------------------------

struct CreationCase {
  const char* Fixture;
  // For the whole engine; creation divides it among the drive wheels, so 150 becomes 75 with two
  // of them and 37.5 with four.
  float MaxMotorTorque;
  std::vector<float> GearsRatio;
  float MainRatio, ReversGearRatio;
  // Reverse, neutral, then the forward gears, each multiplied by MainRatio. With ratios 3 and 2,
  // reverse 3.2 and main 4 that is −12.8, 0, 12, 8; only reverse is negative.
  std::vector<float> AllGearsRatio;
  int HighestGear;
  size_t DriveWheels;
  float TorquePerWheel;
};

class CarCreation : public ::testing::TestWithParam<CreationCase> {};

// Checks what the creation step derives from the authored fields. The values are edited into the
// description before the car is made, and no step is run afterwards, so nothing but creation can
// have set the results.
TEST_P(CarCreation, GearRatiosTorqueShareBoostAndSteeringWheels) {
  const CreationCase& c = GetParam();
  CarScene scene;
  CarController* car = scene.Car(c.Fixture, sk::Vec3(0.0f, 0.1f, 0.0f), 0.0f, [&](sk::Json& d) {
    sk::Json& fields = CarFields(d);
    fields["Engine"]["MaxMotorTorque"] = c.MaxMotorTorque;
    fields["Engine"]["BoostAmount"] = 1.5f;
    fields["Gearbox"]["GearsRatio"] = c.GearsRatio;
    fields["Gearbox"]["MainRatio"] = c.MainRatio;
    fields["Gearbox"]["ReversGearRatio"] = c.ReversGearRatio;
    // A rear wheel counter-steering by half: it steers too, and full lock stays the front's.
    ComponentOf(ChildNamed(d, "Wheel_RL"), "Wheel")["SteerPercent"] = -0.5f;
  });
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->AllGearsRatio.size(), c.AllGearsRatio.size());
  for (size_t i = 0; i < c.AllGearsRatio.size(); ++i) EXPECT_FLOAT_EQ(car->AllGearsRatio[i], c.AllGearsRatio[i]) << i;
  EXPECT_EQ(car->HighestGear(), c.HighestGear);
  EXPECT_EQ(car->DriveWheels.size(), c.DriveWheels);
  EXPECT_FLOAT_EQ(car->MaxMotorTorque, c.TorquePerWheel);
  EXPECT_FLOAT_EQ(car->BoostAmount, 1.5f);
  // The two front wheels and the counter-steering rear left one, which stands at index 2 in Wheels
  // as well.
  ASSERT_EQ(car->SteeringWheels.size(), 3u);
  EXPECT_EQ(car->SteeringWheels[2].Get(), car->Wheels[2].Get());
  EXPECT_FLOAT_EQ(car->WheelMaxSteerAngle, 1.0f);
  // The steering wheel's authored tilt of −20 degrees about x, read back within 0 … 360.
  EXPECT_NEAR(car->SteerWheelStartXAngle, 340.0f, 1e-3f);
  EXPECT_EQ(car->CurrentGear(), 0);
  // The index points into AllGearsRatio, where reverse takes slot 0, so it is the gear plus one:
  // neutral 0 is index 1.
  EXPECT_EQ(car->CurrentGearIndex(), 1);
  // Creation leaves the engine at 0; it climbs to idle only once steps are run.
  EXPECT_EQ(car->EngineRPM, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cars, CarCreation,
    ::testing::Values(
        CreationCase{"SportsCar.json", 150.0f, {3.0f, 2.0f}, 4.0f, 3.2f, {-12.8f, 0.0f, 12.0f, 8.0f}, 2, 2, 75.0f},
        CreationCase{
            "Pickup.json", 150.0f, {3.8f, 2.3f, 1.5f}, 5.0f, 3.5f, {-17.5f, 0.0f, 19.0f, 11.5f, 7.5f}, 3, 4, 37.5f}),
    [](const auto& info) {
      // Test names may not contain a dot, so "SportsCar.json" is cut to "SportsCar".
      return std::string(info.param.Fixture).substr(0, std::string(info.param.Fixture).find('.'));
    });

TEST(CarCreationErrors, ACarWithoutDriveWheelsOrGearsSaysSoAndStaysStill) {
  CarScene scene;
  // The capture has to exist before the car, as both messages are logged while it is being
  // created.
  sk::LogCapture log;
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, 0.0f), 0.0f, [](sk::Json& d) {
    CarFields(d)["Gearbox"]["GearsRatio"] = sk::Json::array();
    for (const char* wheel : WheelNames) ComponentOf(ChildNamed(d, wheel), "Wheel")["DriveWheel"] = false;
  });
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(log.Contains("[SportsCar] CarController without drive wheels"));
  EXPECT_TRUE(log.Contains("[SportsCar] CarController without forward gears"));
  // With no drive wheels there is nothing to divide the torque among; the share has to be a plain
  // 0, not the result of a division by zero.
  EXPECT_EQ(car->MaxMotorTorque, 0.0f);
  scene.Driver->Throttle = 1.0f;
  scene.Seconds(1.0);
  EXPECT_EQ(car->CurrentGear(), 0) << "there is no first gear to engage";
  EXPECT_LT(car->CurrentSpeed(), 0.05f);
}

// --- rev limiter and backfires ---------------------------------------------------------------

struct LimiterCase {
  float ProbabilityBackfire;
  // A range, since backfires are drawn at random; at probabilities 0 and 1 both ends coincide and
  // the share must match exactly.
  double MinShare, MaxShare;  // backfires per limiter cut
};

class RevLimiter : public ::testing::TestWithParam<LimiterCase> {};

// Holds full throttle in neutral for a minute and compares each step with the one before. The pair
// of previousCut and InCutOff tells the four situations apart: climbing, entering a cut, staying
// in it and leaving it.
TEST_P(RevLimiter, FreeRevvingInNeutralCutsAt6800AndBackfiresWithItsProbability) {
  const LimiterCase& c = GetParam();
  // A fixed seed repeats the same draws in each run, so the share of backfires cannot pass one
  // time and fail the next.
  sk::Random::Global().Seed(20240611);
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, 0.0f), 0.0f, [&](sk::Json& d) {
    // The default engine, a manual gearbox left in neutral.
    sk::Json& fields = CarFields(d);
    // Removing the whole block drops the fixture's engine settings; the next line makes a new
    // block holding just the probability, and everything else falls back to the defaults.
    fields.erase("Engine");
    fields["Engine"]["ProbabilityBackfire"] = c.ProbabilityBackfire;
    fields["Gearbox"]["AutomaticGearBox"] = false;
  });
  ASSERT_NE(car, nullptr);
  int backfires = 0;
  car->BackFireAction.Add([&] { ++backfires; });
  scene.Seconds(1.0);
  scene.Driver->Throttle = 1.0f;

  const float dt = static_cast<float>(CarScene::Step);
  // Rounded rather than truncated, because a float quotient slightly below a whole number would
  // otherwise lose a step.
  const int cutSteps = static_cast<int>(std::lround(car->Engine.CutOffTime / dt));
  float previousRpm = car->EngineRPM;
  bool previousCut = false;
  int cuts = 0, cutLength = 0;
  for (int i = 0; i < 60 * 50; ++i) {
    scene.Steps(1);
    const float rpm = car->EngineRPM;
    if (!previousCut && !car->InCutOff) {
      // Climbing: the target runs 1000 rpm ahead of the engine, up to MaxRPM.
      ASSERT_NEAR(car->TargetRPM, std::min(previousRpm + 1000.0f, car->Engine.MaxRPM), 0.01f) << "step " << i;
      // Strictly rising: the engine closes in on a target that lies ahead of it, so it gains
      // something in each climbing step.
      ASSERT_GT(rpm, previousRpm);
    } else if (previousCut && car->InCutOff) {
      // In the cut the engine falls towards TargetCutOffRPM.
      ASSERT_LT(rpm, previousRpm);
      // The speed sinks towards TargetCutOffRPM without getting there during the cut; it is set to
      // that value only when the cut ends.
      ASSERT_GT(rpm, car->Engine.TargetCutOffRPM);
    }
    if (car->InCutOff && !previousCut) {
      ++cuts;
      // The step that starts the cut still shows the speed that set it off, at or above the
      // threshold.
      EXPECT_GE(rpm, car->Engine.CutOffRPM);
      // Cleared before the count below, so the entering step counts as the first of the cut and
      // the leaving step is not counted.
      cutLength = 0;
    }
    if (car->InCutOff) ++cutLength;
    if (previousCut && !car->InCutOff) {
      // The cut lasts CutOffTime; then the engine is set to TargetCutOffRPM and climbs again.
      EXPECT_EQ(cutLength, cutSteps);
      // In the step that ends the cut, the engine is put at TargetCutOffRPM and also makes its
      // first climb towards MaxRPM, so the speed seen afterwards is already one interpolation step
      // above the reset value.
      const float fromCut =
          sk::Mathf::Lerp(car->Engine.TargetCutOffRPM, car->Engine.MaxRPM, car->Engine.RPMEngineToRPMWheelsFast * dt);
      EXPECT_NEAR(rpm, fromCut, 0.01f);
    }
    // The climb interpolates towards MaxRPM and the limiter cuts in first, so the maximum itself
    // is not reached.
    ASSERT_LT(rpm, car->Engine.MaxRPM);
    previousRpm = rpm;
    previousCut = car->InCutOff;
  }
  // The share below means little without a large sample: at 200 cuts and a probability of 0.2, its
  // standard deviation is about 0.03, half the allowed deviation of 0.06.
  ASSERT_GT(cuts, 200);
  const double share = static_cast<double>(backfires) / cuts;
  EXPECT_GE(share, c.MinShare) << backfires << " backfires in " << cuts << " cuts";
  EXPECT_LE(share, c.MaxShare) << backfires << " backfires in " << cuts << " cuts";
  EXPECT_EQ(car->CurrentGear(), 0);
}

INSTANTIATE_TEST_SUITE_P(Chances, RevLimiter,
                         ::testing::Values(LimiterCase{0.0f, 0.0, 0.0}, LimiterCase{0.2f, 0.14, 0.26},
                                           LimiterCase{1.0f, 1.0, 1.0}));

// --- engine and wheels -----------------------------------------------------------------------

TEST(CarEngine, InSecondGearWithTheWheelsAt500RpmTheEngineIsPulledTo4000) {
  CarScene scene;
  // Held at the height it rests at on its springs.
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, -0.04f, -150.0f), 0.0f, [](sk::Json& d) {
    // A kinematic body ignores the motor and brake forces, so the Conveyor alone decides how fast
    // the wheels roll.
    ComponentOf(d, "Rigidbody")["IsKinematic"] = true;
    sk::Json& fields = CarFields(d);
    fields["Gearbox"]["AutomaticGearBox"] = false;
    fields["Gearbox"]["GearsRatio"] = {3.0f, 2.0f};
    fields["Gearbox"]["MainRatio"] = 4.0f;
  });
  ASSERT_NE(car, nullptr);
  car->NextGear();
  // Waits for the first change to finish; a request made during a change is ignored, and the car
  // would stay in first.
  scene.Seconds(0.4);
  car->NextGear();
  ASSERT_EQ(car->CurrentGear(), 2);
  // 500 rpm of a 0.33 m wheel is 17.28 m/s.
  const float radius = car->DriveWheels[0]->Radius();
  car->GetGameObject().AddComponent<Conveyor>()->Velocity =
      sk::Vec3(0.0f, 0.0f, 500.0f / 60.0f * 2.0f * sk::Mathf::Pi * radius);
  scene.Seconds(3.0);
  EXPECT_NEAR(MeanDriveWheelRpm(*car), 500.0f, 2.0f);
  // Second gear is 2 × 4 = 8 in all, so 500 rpm at the wheels asks for 4000 at the engine. The
  // wheel tolerance of 2 rpm grows by the same factor to 16.
  EXPECT_NEAR(car->TargetRPM, 4000.0f, 16.0f);
  EXPECT_NEAR(car->EngineRPM, 4000.0f, 20.0f);
  // Rolling against the gear (backwards in second) the engine is free again and idles.
  car->GetGameObject().GetComponent<Conveyor>()->Velocity *= -1.0f;
  scene.Seconds(3.0);
  EXPECT_LT(MeanDriveWheelRpm(*car), -490.0f);
  EXPECT_NEAR(car->EngineRPM, car->MinRPM(), 5.0f);
}

TEST(CarEngine, WithAllDriveWheelsDeadTheEngineRevsFreely) {
  CarScene scene;
  // A manual box, so first gear stays in whatever the wheels do.
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, 0.0f), 0.0f,
                                 [](sk::Json& d) { CarFields(d)["Gearbox"]["AutomaticGearBox"] = false; });
  ASSERT_NE(car, nullptr);
  int backfires = 0;
  car->BackFireAction.Add([&] { ++backfires; });
  ScriptedDriver& driver = *scene.Driver;
  car->NextGear();
  driver.Throttle = 1.0f;
  scene.Seconds(1.0);
  ASSERT_EQ(car->CurrentGear(), 1);
  driver.Throttle = 0.0f;
  for (const auto& wheel : car->DriveWheels) wheel->Kill();
  // Counting starts over here, because engaging first gear and revving before the wheels died may
  // have backfired too.
  backfires = 0;
  scene.Seconds(3.0);
  // Nothing to drive: it idles instead of racing to the rev limiter.
  EXPECT_NEAR(car->EngineRPM, car->MinRPM(), 10.0f);
  EXPECT_FALSE(car->InCutOff);
  EXPECT_EQ(backfires, 0);
  // And the throttle revs it like in neutral.
  driver.Throttle = 1.0f;
  scene.Seconds(1.0);
  // The gear is still in, so passing the up-shift speed within a second shows that the dead wheels
  // no longer hold the engine back.
  EXPECT_GT(car->EngineRPM, car->Engine.RPMToNextGear);
}

// --- automatic gearbox -----------------------------------------------------------------------

struct SlipCase {
  // Scales the grip of the road: at 1 the tyres hold well enough to shift, at 0.25 they spin under
  // full throttle.
  float RoadStiffness;
  bool ShiftsUp;
};

class UpShiftAndSlip : public ::testing::TestWithParam<SlipCase> {};

// Runs full throttle from rest for five seconds. On the gripping road it checks the slip at each
// up-shift, on the slippery one that the box stays in first although the engine is fast enough to
// shift.
TEST_P(UpShiftAndSlip, NoUpShiftWhileADriveWheelSlipsMoreThanTheLimit) {
  const SlipCase& c = GetParam();
  CarScene scene;
  scene.SetRoadStiffness(c.RoadStiffness);
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, -150.0f));
  ASSERT_NE(car, nullptr);
  int upShifts = 0;
  float slipAtShift = 0.0f;
  car->OnChangeGearAction.Add([&](int gear) {
    // Going from neutral into first is no up-shift in this sense; only second gear and higher
    // count.
    if (gear < 2) return;
    ++upShifts;
    // Keeps the largest slip of any drive wheel over all the shifts, since a single wheel above
    // the limit is enough to block one.
    for (const auto& wheel : car->DriveWheels) slipAtShift = std::max(slipAtShift, wheel->CurrentForwardSlip);
  });
  scene.Driver->Throttle = 1.0f;
  int slippingAboveShiftSpeed = 0;
  for (int i = 0; i < 5 * 50; ++i) {
    scene.Steps(1);
    float slip = 0.0f;
    for (const auto& wheel : car->DriveWheels) slip = std::max(slip, wheel->CurrentForwardSlip);
    // Counts the steps in which the engine speed calls for second gear and slip stands in the way.
    if (car->CurrentGear() == 1 && car->EngineRPM > car->Engine.RPMToNextGear &&
        slip > car->Gearbox.MaxForwardSlipToBlockChangeGear)
      ++slippingAboveShiftSpeed;
  }
  if (c.ShiftsUp) {
    EXPECT_GT(upShifts, 0);
    EXPECT_LE(slipAtShift, car->Gearbox.MaxForwardSlipToBlockChangeGear);
  } else {
    EXPECT_EQ(upShifts, 0);
    // Without this, the case would also pass if the engine never got to the shift speed. More than
    // 100 of the 250 steps means over two seconds of blocked shifting.
    EXPECT_GT(slippingAboveShiftSpeed, 100) << "the wheels spin with the engine above the shift speed";
    EXPECT_EQ(car->CurrentGear(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, UpShiftAndSlip, ::testing::Values(SlipCase{1.0f, true}, SlipCase{0.25f, false}));

// --- manual gear changes ---------------------------------------------------------------------

TEST(CarGearbox, AGearChangeTakesItsTimeAndIgnoresFurtherRequests) {
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, 0.0f), 0.0f, [](sk::Json& d) {
    CarFields(d)["Gearbox"]["AutomaticGearBox"] = false;
    CarFields(d)["Gearbox"]["ChangeUpGearTime"] = 0.3f;
    CarFields(d)["Gearbox"]["GearsRatio"] = {3.0f, 2.0f};
    // With certainty in place of chance, the number of backfires equals the number of attempts.
    CarFields(d)["Engine"]["ProbabilityBackfire"] = 1.0f;
  });
  ASSERT_NE(car, nullptr);
  std::vector<int> gears;
  int backfires = 0;
  car->OnChangeGearAction.Add([&](int gear) { gears.push_back(gear); });
  car->BackFireAction.Add([&] { ++backfires; });

  car->NextGear();
  scene.Seconds(0.1);
  car->NextGear();  // within the 0.3 s of the first change
  car->PrevGear();
  // Both requests made 0.1 s into the change were dropped, not queued: the gear is neither 2 nor
  // 0, and the events checked later show no trace of them.
  EXPECT_EQ(car->CurrentGear(), 1);
  EXPECT_TRUE(car->InChangeGear());
  scene.Seconds(0.2);
  // 0.1 s and 0.2 s add up to the 0.3 s of ChangeUpGearTime, so the change has just ended.
  EXPECT_FALSE(car->InChangeGear());
  car->NextGear();
  scene.Seconds(0.4);
  car->NextGear();  // already in the highest gear: nothing, no event, no backfire
  EXPECT_EQ(gears, (std::vector<int>{1, 2}));
  EXPECT_EQ(backfires, 2) << "every up-shift tries a backfire";

  car->PrevGear();
  // Read before any step is run: the timer starts at its full value inside the call, and shifting
  // down has a time of its own.
  EXPECT_NEAR(car->ChangeGearTimer, car->Gearbox.ChangeDownGearTime, 1e-6f);
  scene.Seconds(0.3);
  car->PrevGear();
  scene.Seconds(0.3);
  car->PrevGear();  // from neutral into reverse
  scene.Seconds(0.3);
  car->PrevGear();  // below reverse there is nothing
  // One event for each change that took place; the request below reverse adds none.
  EXPECT_EQ(gears, (std::vector<int>{1, 2, 1, 0, -1}));
  EXPECT_EQ(backfires, 2) << "down-shifts do not backfire";
}

// Takes a manual box through neutral, first and reverse, checking at each stage that pedals and
// stopping leave the gear alone and only NextGear and PrevGear change it.
TEST(CarGearbox, ManualBoxChangesGearsOnlyOnRequestAndReversesWithTheThrottle) {
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, -100.0f), 0.0f,
                                 [](sk::Json& d) { CarFields(d)["Gearbox"]["AutomaticGearBox"] = false; });
  ASSERT_NE(car, nullptr);
  ScriptedDriver& driver = *scene.Driver;
  // The throttle does not engage a gear, the brake does not engage reverse.
  driver.Throttle = 1.0f;
  scene.Seconds(1.0);
  EXPECT_EQ(car->CurrentGear(), 0);
  EXPECT_LT(car->CurrentSpeed(), 0.05f);
  driver.Throttle = 0.0f;
  driver.Brake = 1.0f;
  scene.Seconds(1.0);
  EXPECT_EQ(car->CurrentGear(), 0);

  // First gear is held to the rev limiter.
  driver.Brake = 0.0f;
  car->NextGear();
  driver.Throttle = 1.0f;
  bool limited = false;
  for (int i = 0; i < 6 * 50; ++i) {
    scene.Steps(1);
    // Latched, because the limiter goes in and out of its cut many times and may be out of it in
    // the last step.
    limited = limited || car->InCutOff;
  }
  EXPECT_EQ(car->CurrentGear(), 1);
  EXPECT_TRUE(limited);

  // Braking to a stop keeps the gear.
  driver.Throttle = 0.0f;
  driver.Brake = 1.0f;
  scene.Seconds(6.0);
  EXPECT_LT(car->CurrentSpeed(), 0.05f);
  EXPECT_EQ(car->CurrentGear(), 1);

  // Reverse: the throttle drives backwards and the brake pedal brakes.
  car->PrevGear();
  // Lets the change to neutral finish; otherwise the second request would be ignored and the car
  // would never get into reverse.
  scene.Seconds(0.3);
  car->PrevGear();
  scene.Seconds(0.3);
  ASSERT_EQ(car->CurrentGear(), -1);
  driver.Brake = 0.0f;
  driver.Throttle = 1.0f;
  scene.Seconds(2.0);
  EXPECT_EQ(car->VehicleDirection(), -1);
  // CurrentSpeed does not carry the direction, so it is positive here too; VehicleDirection tells
  // backwards from forwards.
  EXPECT_GT(car->CurrentSpeed(), 3.0f);
  // The pedal's value stays +1 in reverse, although the car moves backwards.
  EXPECT_FLOAT_EQ(car->CurrentAcceleration, 1.0f);
  driver.Throttle = 0.0f;
  driver.Brake = 1.0f;
  scene.Steps(1);
  EXPECT_FLOAT_EQ(car->CurrentBrake, 1.0f);
  scene.Seconds(3.0);
  EXPECT_LT(car->CurrentSpeed(), 0.05f);
  EXPECT_EQ(car->CurrentGear(), -1);
}

TEST(CarGearbox, ResetReturnsToNeutralAtIdle) {
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, -100.0f));
  ASSERT_NE(car, nullptr);
  scene.Driver->Throttle = 1.0f;
  scene.Seconds(5.0);
  // The car must really be in a forward gear, or the reset would have nothing to change and raise
  // no event.
  ASSERT_GE(car->CurrentGear(), 2);
  std::vector<int> gears;
  // Subscribed only after the drive, so the list holds the events of the resets and not those of
  // the shifts before.
  car->OnChangeGearAction.Add([&](int gear) { gears.push_back(gear); });
  scene.Driver->Throttle = 0.0f;
  car->ResetVehicle();
  EXPECT_EQ(car->CurrentGear(), 0);
  // Compared exactly and without a step in between: the reset sets the idle speed at once instead
  // of letting the engine fall to it.
  EXPECT_EQ(car->EngineRPM, car->MinRPM());
  EXPECT_EQ(gears, std::vector<int>{0});
  car->ResetVehicle();
  EXPECT_EQ(gears, std::vector<int>{0}) << "no event when the gear stays";
}

// --- boost, engine health, blocked driver ----------------------------------------------------

struct BoostCase {
  bool EnableBoost;
  double HeldSeconds;
  // The reserve is counted in seconds and each step takes 0.02 of it, so 2 s last 100 steps, even
  // when the button is held for 3 s.
  int BoostSteps;
  // What remains in seconds once the button is released: 2 − 50 × 0.02 = 1 after one second of
  // holding it.
  float Left;
};

class Boost : public ::testing::TestWithParam<BoostCase> {};

TEST_P(Boost, TheReserveLastsItsSecondsOfHeldBoostAndNeverRefills) {
  const BoostCase& c = GetParam();
  CarScene scene(1200.0f);
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, -550.0f), 0.0f, [&](sk::Json& d) {
    CarFields(d)["Engine"]["EnableBoost"] = c.EnableBoost;
    CarFields(d)["Engine"]["BoostAmount"] = 2.0f;
  });
  ASSERT_NE(car, nullptr);
  ScriptedDriver& driver = *scene.Driver;
  driver.Throttle = 1.0f;
  driver.BoostHeld = true;
  int boostSteps = 0;
  float boostedTorque = 0.0f;
  // Adding 0.5 before truncating rounds to the nearest step: 3 s give 150.5 and so 150.
  const int held = static_cast<int>(c.HeldSeconds * 50 + 0.5);
  for (int i = 0; i < held; ++i) {
    scene.Steps(1);
    if (car->InBoost) {
      ++boostSteps;
      // The torque the engine would give without boost at this speed and turbo pressure. The curve
      // is read in thousands of rpm, so 4000 is looked up as 4; dividing the actual torque by this
      // leaves just the factor that boost adds.
      const float plain = car->Engine.MotorTorqueFromRpmCurve.Evaluate(car->EngineRPM * 0.001f) *
                          (1.0f + car->CurrentTurbo * car->Engine.TurboAdditionalTorque);
      boostedTorque = car->CurrentMotorTorque() / plain;
    }
  }
  driver.BoostHeld = false;
  // A second without the button, in which a reserve that refills would show up in the amount
  // checked below.
  scene.Seconds(1.0);
  EXPECT_FALSE(car->InBoost);
  driver.BoostHeld = true;
  scene.Steps(1);
  EXPECT_EQ(car->InBoost, c.Left > 0.0f && c.EnableBoost);
  EXPECT_EQ(boostSteps, c.BoostSteps);
  // The single step above has spent another 0.02 s if boost came on again, so it is added back:
  // 0.98 + 0.02 = 1 in the case of one second held.
  EXPECT_NEAR(car->BoostAmount + (car->InBoost ? 0.02f : 0.0f), c.Left, 1e-4f);
  if (c.BoostSteps > 0) {
    EXPECT_NEAR(boostedTorque, 1.0f + car->Engine.BoostAdditionalPower, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Reserves, Boost,
                         ::testing::Values(BoostCase{true, 3.0, 100, 0.0f}, BoostCase{true, 1.0, 50, 1.0f},
                                           BoostCase{false, 3.0, 0, 2.0f}));

struct HealthCase {
  // Set by dealing the missing part as damage: 100 − 50 = 50 points for half health.
  float Health;  // of 100
  float Throttle;
};

class EngineHealth : public ::testing::TestWithParam<HealthCase> {};

TEST_P(EngineHealth, TheThrottleIsScaledByTheEnginesHealth) {
  const HealthCase& c = GetParam();
  CarScene scene;
  CarController* car = scene.Car("SportsCar.json", sk::Vec3(0.0f, 0.1f, -100.0f), 0.0f, [](sk::Json& d) {
    // The engine block becomes a child object with 100 health, and the car's field then refers to
    // it by name.
    d["children"].push_back(
        sk::Json::parse(R"({"name": "EngineBlock", "components": [{"type": "DamageableObject", "Health": 100}]})"));
    CarFields(d)["EngineDamageableObject"] =
        sk::Json::parse(R"({"ref": "EngineBlock", "component": "DamageableObject"})");
  });
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(car->EngineDamageableObject);
  car->EngineDamageableObject->SetDamage(100.0f - c.Health);
  EXPECT_FLOAT_EQ(car->EngineHealth(), c.Health / 100.0f);
  scene.Driver->Throttle = 1.0f;
  scene.Seconds(1.0);
  // Full pedal times health: half an engine gives 0.5, a dead one 0.
  EXPECT_FLOAT_EQ(car->CurrentAcceleration, c.Throttle);
}

INSTANTIATE_TEST_SUITE_P(Healths, EngineHealth,
                         ::testing::Values(HealthCase{100.0f, 1.0f}, HealthCase{50.0f, 0.5f}, HealthCase{0.0f, 0.0f}));

TEST(CarDriver, ABlockedOrMissingDriverLeavesTheCarInertAndTheEngineIdling) {
  for (bool blocked : {true, false}) {
    SCOPED_TRACE(blocked ? "blocked driver" : "no driver");
    CarScene scene;
    CarController* car = scene.Car("SportsCar.json");
    ASSERT_NE(car, nullptr);
    ScriptedDriver& driver = *scene.Driver;
    // Each control is pressed, so the zeros checked below can come only from the block or from the
    // missing driver.
    driver.Throttle = 1.0f;
    driver.Brake = 1.0f;
    driver.Steering = 1.0f;
    driver.HandBrakeHeld = true;
    driver.BoostHeld = true;
    if (blocked)
      car->BlockControl = true;
    else
      car->SetCarControl(nullptr);
    scene.Seconds(2.0);
    EXPECT_EQ(car->CurrentAcceleration, 0.0f);
    EXPECT_EQ(car->CurrentBrake, 0.0f);
    EXPECT_FALSE(car->InHandBrake());
    EXPECT_EQ(car->HorizontalControl(), 0.0f);
    EXPECT_FALSE(car->InBoost);
    EXPECT_FLOAT_EQ(car->BoostAmount, car->Engine.BoostAmount) << "the reserve is not spent";
    EXPECT_EQ(car->CurrentSteerAngle, 0.0f);
    EXPECT_EQ(car->CurrentGear(), 0);
    EXPECT_NEAR(car->EngineRPM, car->MinRPM(), 1.0f);
    for (const auto& wheel : car->Wheels) {
      EXPECT_EQ(PhysicsWheelOf(*wheel).BrakeTorque, 0.0f);
      EXPECT_EQ(PhysicsWheelOf(*wheel).MotorTorque, 0.0f);
    }
    EXPECT_LT(car->CurrentSpeed(), 0.05f);
  }
}

// Creation looks for a driver on the car's own object, so the object stays inactive until the
// driver has been added; activating it runs that step.
TEST(CarDriver, ADriverOnTheCarsObjectIsFoundAtCreationAndForgottenOnceItIsGone) {
  CarScene scene;
  sk::Json description = ReadFixture("SportsCar.json");
  description["active"] = false;  // the driver is added before the car's creation step
  RootReferences(description, "SportsCar");
  sk::GameObject* object = sk::SceneLoader::Instantiate(description, "SportsCar.json");
  ASSERT_NE(object, nullptr);
  auto* driver = object->AddComponent<ScriptedDriver>();
  object->SetActive(true);
  auto* car = object->GetComponent<CarController>();
  EXPECT_EQ(car->CarControl(), driver);
  driver->Throttle = 1.0f;
  scene.Steps(5);
  EXPECT_EQ(car->CurrentAcceleration, 1.0f);
  // Only the component is destroyed, the car lives on. From here on the local pointer is dangling
  // and must not be used.
  sk::GameObject::DestroyImmediate(driver);
  // Checked before another step is run: the car gives null straight away rather than the address
  // of the destroyed driver.
  EXPECT_EQ(car->CarControl(), nullptr);
  scene.Steps(1);
  EXPECT_EQ(car->CurrentAcceleration, 0.0f);
}

}  // namespace
