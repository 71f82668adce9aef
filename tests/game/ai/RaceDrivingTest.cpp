#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AITestSupport.h"
#include "ai/AITrigger.h"
#include "ai/RaceAIControl.h"
#include "engine/physics/BoxCollider.h"

// The race driver driving the race car on flat ground.
namespace {

using aitest::AIScene;
using aitest::Line;
using aitest::WaypointSpec;
using sk::Vec3;

float Now() { return sk::Engine::Clock().GameTime(); }

// A closed stadium: two straights of `straight` m joined by half circles of `radius` m, driven
// clockwise seen from above (up the x = 0 straight, round to x = 2 radius and back), with a
// waypoint about every `spacing` m.
std::vector<WaypointSpec> Stadium(float straight, float radius, float spacing, float straightLimit, float bendLimit) {
  std::vector<WaypointSpec> points;
  const int onStraight = static_cast<int>(std::lround(straight / spacing));
  const int onBend = static_cast<int>(std::lround(sk::Mathf::Pi * radius / spacing));
  for (int i = 0; i < onStraight; ++i)
    points.push_back({Vec3(0, 0, -straight / 2 + straight * i / onStraight), 3, 3, straightLimit});
  for (int i = 0; i < onBend; ++i) {
    const float a = sk::Mathf::Pi * i / onBend;
    points.push_back({Vec3(radius - radius * std::cos(a), 0, straight / 2 + radius * std::sin(a)), 3, 3, bendLimit});
  }
  for (int i = 0; i < onStraight; ++i)
    points.push_back({Vec3(2 * radius, 0, straight / 2 - straight * i / onStraight), 3, 3, straightLimit});
  for (int i = 0; i < onBend; ++i) {
    const float a = sk::Mathf::Pi * i / onBend;
    points.push_back({Vec3(radius + radius * std::cos(a), 0, -straight / 2 - radius * std::sin(a)), 3, 3, bendLimit});
  }
  return points;
}

TEST(RaceDrivingTest, OnAStraightTheCarSettlesNearTheLimitAndStopsWithTheHandBrakeAtTheEnd) {
  AIScene scene;
  AIPath* path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 400), 10), false);  // limit 20 m/s
  CarController* car = scene.Car(Vec3(0, 0.1f, 5));
  auto* driver = scene.Driver<RaceAIControl>(car, path, scene.Config);

  // The pedal is proportional to how far the car is below the wish, so against rolling and air
  // resistance it holds the car a little under the limit.
  scene.Seconds(12.0);
  float lowest = 100.0f, highest = 0.0f;
  for (int step = 0; step < 8 * 50; ++step) {
    scene.Steps(1);
    lowest = std::min(lowest, car->CurrentSpeed());
    highest = std::max(highest, car->CurrentSpeed());
    ASSERT_LT(driver->Acceleration(), 0.2f);
    ASSERT_FALSE(driver->HandBrake());
  }
  EXPECT_GT(lowest, 17.5f);
  EXPECT_LT(highest, 20.5f);

  // At the end of the open path: hand brake, no pedal, no steering, until the car stands.
  const double finishedAfter = scene.Until([&] { return driver->Finished(); }, 30.0);
  ASSERT_GT(finishedAfter, 0.0);
  EXPECT_GE(driver->ProgressDistance, path->Length());
  EXPECT_GT(car->GetTransform().Position().z, 399.0f);
  scene.Seconds(15.0);
  EXPECT_TRUE(driver->HandBrake());
  EXPECT_FLOAT_EQ(driver->Vertical(), 0.0f);
  EXPECT_FLOAT_EQ(driver->Horizontal(), 0.0f);
  EXPECT_LT(car->CurrentSpeed(), 0.05f);
  EXPECT_NEAR(car->GetTransform().Position().x, 0.0f, 0.5f);
}

TEST(RaceDrivingTest, ARaceCarDrivesALapOfAClosedPathWithoutResets) {
  AIScene scene;
  AIPath* path = scene.Path(Stadium(100, 30, 10, 30, 15), true);
  ASSERT_NEAR(path->Length(), 388.0f, 1.0f);
  // A boost volume across the second straight.
  sk::GameObject* volume = scene.Box("BoostVolume", Vec3(60, 1.5f, 0), Vec3(12, 3, 10), 0);
  volume->GetComponent<sk::BoxCollider>()->SetIsTrigger(true);
  volume->AddComponent<AITrigger>()->BoostProbability = 1.0f;

  CarController* car = scene.Car(Vec3(0, 0.1f, -30));
  auto* driver = scene.Driver<RaceAIControl>(car, path, scene.Config);
  int resets = 0;
  car->ResetVehicleAction.Add([&] { ++resets; });
  scene.Steps(1);
  const float start = driver->ProgressDistance;
  EXPECT_NEAR(start, 20.0f, 0.5f);

  float widest = 0.0f, fastest = 0.0f;
  bool reversed = false, boostedInside = false, boostedOutside = false, carBoosted = false;
  const double lapTime = scene.Until(
      [&] {
        const Vec3 position = car->GetTransform().Position();
        const Vec3 offRoute = driver->ProgressPoint.Position - position;
        widest = std::max(widest, std::hypot(offRoute.x, offRoute.z));
        fastest = std::max(fastest, car->CurrentSpeed());
        reversed = reversed || driver->Reverse;
        const bool inside = std::abs(position.x - 60) < 6 && std::abs(position.z) < 5;
        const bool clear = std::abs(position.z) > 10;
        boostedInside = boostedInside || (inside && driver->Boost());
        boostedOutside = boostedOutside || (clear && driver->Boost());
        carBoosted = carBoosted || car->InBoost;
        return driver->ProgressDistance >= start + path->Length();
      },
      60.0);
  ASSERT_GT(lapTime, 0.0) << "no lap in 60 s; progress " << driver->ProgressDistance - start;
  EXPECT_EQ(resets, 0);
  EXPECT_FALSE(reversed);
  EXPECT_LT(widest, 4.0f);    // it kept to the route
  EXPECT_GT(fastest, 20.0f);  // and raced on the straights
  EXPECT_LT(lapTime, 40.0);
  EXPECT_TRUE(boostedInside);
  EXPECT_FALSE(boostedOutside);
  EXPECT_TRUE(carBoosted);
  EXPECT_FALSE(driver->Finished());
}

TEST(RaceDrivingTest, ACarAgainstAWallItCannotSeeBacksAwayAndIsLaterReset) {
  AIScene scene;
  AIPath* path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 200), 10), false);
  scene.Box("Wall", Vec3(0, 1.5f, 40), Vec3(20, 3, 1), 0);  // layer 0: not in the rays' mask
  CarController* car = scene.Car(Vec3(0, 0.1f, 5));
  auto* driver = scene.Driver<RaceAIControl>(car, path, scene.Config);
  int resets = 0;
  car->ResetVehicleAction.Add([&] { ++resets; });

  ASSERT_GT(scene.Until([&] { return driver->Reverse; }, 15.0), 0.0);
  const float againstWall = car->GetTransform().Position().z;
  EXPECT_GT(againstWall, 35.0f);
  const float reverseStart = Now();
  float nearest = againstWall;
  ASSERT_GT(scene.Until(
                [&] {
                  nearest = std::min(nearest, car->GetTransform().Position().z);
                  return !driver->Reverse;
                },
                5.0),
            0.0);
  EXPECT_NEAR(Now() - reverseStart, 2.0f, 0.1f);
  EXPECT_LT(nearest, againstWall - 3.0f);  // the reverse pedal really drives it backwards
  EXPECT_EQ(resets, 0);
  // Back at the wall within 6 s of the reversal: reset instead of another reversal.
  ASSERT_GT(scene.Until([&] { return resets > 0 || driver->Reverse; }, 10.0), 0.0);
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(driver->Reverse);
}

}  // namespace
