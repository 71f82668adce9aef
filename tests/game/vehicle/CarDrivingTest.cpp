// The car templates driven on a flat road with the automatic gearbox: full throttle from
// rest through the gears to top speed, braking back to rest and neutral, and reversing.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "CarTestSupport.h"

using namespace cartest;

namespace {

struct GearChange {
  int From = 0, To = 0;
  float EngineRPM = 0.0f;  // at the moment of the change
  float Speed = 0.0f;      // m/s
};

struct AccelerationCase {
  const char* Fixture;  // a fixture of the tests, or a template of the game's assets
  bool GameTemplate;
  int Gears;
  double MinZeroTo100, MaxZeroTo100;  // s
  float MinTopSpeed, MaxTopSpeed;     // km/h, after 40 s of full throttle
};

class CarAcceleration : public ::testing::TestWithParam<AccelerationCase> {};

TEST_P(CarAcceleration, FullThrottleThroughTheGearsThenBrakeToRestAndReverse) {
  const AccelerationCase& c = GetParam();
  CarScene scene(3400.0f, 60.0f, 25.0f);
  const sk::Vec3 start(0.0f, 0.1f, -1650.0f);
  CarController* car = c.GameTemplate ? scene.Template(c.Fixture, start) : scene.Car(c.Fixture, start);
  ASSERT_NE(car, nullptr);
  ScriptedDriver& driver = *scene.Driver;
  std::vector<GearChange> changes;
  int previous = 0;
  car->OnChangeGearAction.Add([&](int gear) {
    changes.push_back({previous, gear, car->EngineRPM, car->CurrentSpeed()});
    previous = gear;
  });

  // Standing: neutral, and the engine rises from 0 to idle.
  scene.Seconds(2.0);
  EXPECT_EQ(car->CurrentGear(), 0);
  EXPECT_NEAR(car->EngineRPM, car->MinRPM(), 1.0f);
  EXPECT_TRUE(changes.empty());

  // Full throttle from rest.
  driver.Throttle = 1.0f;
  scene.Steps(1);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front().To, 1) << "the throttle in neutral engages first gear at once";
  const double zeroTo100 = scene.Until([&] { return car->SpeedInHour() >= 100.0f; }, 20.0) + 0.02;
  float topSpeed = 0.0f;
  for (int i = 0; i < 40 * 50; ++i) {
    scene.Steps(1);
    topSpeed = std::max(topSpeed, car->SpeedInHour());
  }
  std::printf("%s: 0-100 km/h in %.2f s, top speed %.1f km/h\n", c.Fixture, zeroTo100, topSpeed);
  RecordProperty("ZeroTo100Seconds", std::to_string(zeroTo100));
  RecordProperty("TopSpeedKmh", std::to_string(topSpeed));
  EXPECT_GE(zeroTo100, c.MinZeroTo100);
  EXPECT_LE(zeroTo100, c.MaxZeroTo100);
  EXPECT_GE(topSpeed, c.MinTopSpeed);
  EXPECT_LE(topSpeed, c.MaxTopSpeed);
  EXPECT_EQ(car->CurrentGear(), c.Gears);
  // Under full throttle the box only shifts up, one gear at a time, each time above the
  // up-shift engine speed.
  ASSERT_EQ(static_cast<int>(changes.size()), c.Gears);
  for (size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].To, changes[i].From + 1);
    EXPECT_GT(changes[i].EngineRPM, car->Engine.RPMToNextGear) << "shift to " << changes[i].To;
  }
  // The car went straight: it stayed on its line and upright.
  EXPECT_NEAR(car->GetTransform().Position().x, 0.0f, 5.0f);
  EXPECT_GT(car->GetTransform().Up().y, 0.99f);

  // Off the throttle and on the brake: it brakes in a forward gear until it is almost standing,
  // where the box drops to neutral. Letting go of the brake there and holding the hand brake
  // brings it to rest in neutral.
  driver.Throttle = 0.0f;
  driver.Brake = 1.0f;
  changes.clear();
  bool reversedWhileRolling = false;
  car->OnChangeGearAction.Add([&](int gear) {
    if (gear == 0) driver.Brake = 0.0f;
    if (gear < 0 && car->CurrentSpeed() > 1.0f) reversedWhileRolling = true;
  });
  const double stopping = scene.Until([&] { return car->CurrentGear() == 0; }, 20.0);
  ASSERT_GT(stopping, 0.0) << "never reached neutral";
  std::printf("%s: braked from %.0f km/h to neutral in %.2f s\n", c.Fixture, topSpeed, stopping);
  EXPECT_NEAR(Heading(*car), 0.0f, 5.0f) << "full braking keeps the car straight";
  EXPECT_LT(changes.back().Speed, 1.0f) << "neutral only once the car is almost standing";
  for (const GearChange& change : changes) EXPECT_GE(change.To, 0) << "no reverse while braking from speed";
  EXPECT_FALSE(reversedWhileRolling);
  driver.HandBrakeHeld = true;
  scene.Seconds(2.0);
  EXPECT_LT(car->CurrentSpeed(), 0.05f);
  EXPECT_EQ(car->CurrentGear(), 0);

  // Holding the brake at rest engages reverse, where the brake pedal drives backwards.
  driver.HandBrakeHeld = false;
  driver.Brake = 1.0f;
  scene.Steps(1);
  EXPECT_EQ(car->CurrentGear(), -1);
  scene.Seconds(3.0);
  EXPECT_EQ(car->CurrentGear(), -1);
  EXPECT_EQ(car->VehicleDirection(), -1);
  EXPECT_GT(car->CurrentSpeed(), 3.0f);
  EXPECT_LT(glm::dot(car->RB()->Velocity(), car->GetTransform().Forward()), 0.0f);
  // In reverse the throttle pedal brakes; standing again, the box returns to neutral.
  driver.Brake = 0.0f;
  driver.Throttle = 1.0f;
  EXPECT_GT(scene.Until([&] { return car->CurrentGear() == 0; }, 5.0), 0.0);
  EXPECT_LT(car->CurrentSpeed(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, CarAcceleration,
    ::testing::Values(AccelerationCase{"SportsCar.json", false, 6, 5.0, 8.0, 190.0f, 215.0f},
                      AccelerationCase{"Pickup.json", false, 5, 8.0, 13.0, 145.0f, 175.0f},
                      // The game's sports car: about 5 s to 100 km/h, about 260 km/h.
                      AccelerationCase{"templates/cars/SportsCar.json", true, 6, 4.5, 5.8, 245.0f, 275.0f},
                      AccelerationCase{"templates/cars/Pickup.json", true, 5, 8.0, 13.0, 145.0f, 175.0f},
                      AccelerationCase{"templates/cars/RallyHatch.json", true, 6, 3.5, 6.0, 170.0f, 200.0f},
                      AccelerationCase{"templates/cars/GTCoupe.json", true, 6, 4.5, 7.5, 270.0f, 310.0f}),
    [](const auto& info) {
      std::string name = info.param.Fixture;
      name = name.substr(name.rfind('/') + 1);
      return (info.param.GameTemplate ? "Game" : "") + name.substr(0, name.find('.'));
    });

}  // namespace
