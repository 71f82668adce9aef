#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AITestSupport.h"
#include "ai/RaceAIControl.h"

namespace {

using aitest::AIScene;
using aitest::Line;
using sk::Vec3;

struct Event {
  std::string What;
  float Time;
};

TEST(StuckRecoveryTest, AHeldCarReversesThenIsResetWhileItsLastReversalIsRecent) {
  // The car pushes at full pedal but is held fast, its nose 10 degrees left of the route.
  AIScene scene(false);
  AIPath* path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 300), 10), false);
  CarController* car = scene.Car(Vec3(0, 0, 50), -10.0f);
  car->RB()->SetConstraints(sk::FreezeAll);
  auto* driver = scene.Driver<RaceAIControl>(car, path, scene.Config);

  std::vector<Event> events;
  car->ResetVehicleAction.Add([&] { events.push_back({"reset", sk::Engine::Clock().GameTime()}); });
  bool reversing = false;
  float steering = 0.0f;
  for (int step = 0; step < 12 * 50; ++step) {
    scene.Steps(1);
    if (driver->Reverse != reversing) {
      reversing = driver->Reverse;
      events.push_back({reversing ? "reverse" : "forward", sk::Engine::Clock().GameTime()});
    }
    if (!reversing) {
      if (events.empty()) {
        EXPECT_FLOAT_EQ(driver->Acceleration(), 1.0f);
        steering = driver->Horizontal();
      }
    } else {
      // Reversing: the pedal has moved to the brake/reverse side and the steering is mirrored.
      EXPECT_FLOAT_EQ(driver->Acceleration(), 0.0f);
      EXPECT_FLOAT_EQ(driver->BrakeReverse(), 1.0f);
      EXPECT_FLOAT_EQ(driver->Horizontal(), -steering);
    }
  }
  ASSERT_GT(steering, 0.1f);  // it steered right, towards the route

  // Stuck 2 s: reverse for 2 s (a car that has never reversed reverses, however early in the
  // game it is stuck). Stuck again 2 s later, within 6 s of that reversal: reset, and
  // again 2 s on; more than 6 s after the reversal ended the next one is a reversal again. (Each
  // period takes a step or two beyond its 2 s: one to pass the wait, one to act.)
  const std::vector<std::string> kinds = {"reverse", "forward", "reset", "reset", "reverse"};
  ASSERT_EQ(events.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].What, kinds[i]);
    EXPECT_NEAR(events[i].Time - (i == 0 ? 0.0f : events[i - 1].Time), 2.0f, 0.07f);
  }
  EXPECT_LE(events[3].Time - events[1].Time, 6.0f);
  EXPECT_GT(events[4].Time - events[1].Time, 6.0f);
  // The driver counts the resets it made.
  EXPECT_EQ(driver->Resets, 2);
}

TEST(StuckRecoveryTest, ACarThatMovesIsNotStuckAndAReleasedPedalIsNotStuck) {
  // Moving at 5 m/s the car is never stuck; standing with no pedal (a zero limit) neither.
  for (float limit : {20.0f, 0.0f}) {
    SCOPED_TRACE(limit);
    AIScene scene(false);
    AIPath* path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 300), 10, {{}, 2, 2, limit}), false);
    CarController* car = scene.Car(Vec3(0, 0, 50));
    if (limit > 0) car->RB()->SetVelocity(Vec3(0, 0, 5));
    auto* driver = scene.Driver<RaceAIControl>(car, path, scene.Config);
    int resets = 0;
    car->ResetVehicleAction.Add([&] { ++resets; });
    for (int step = 0; step < 5 * 50; ++step) {
      scene.Steps(1);
      if (limit > 0) car->RB()->SetVelocity(Vec3(0, 0, 5));
      ASSERT_FALSE(driver->Reverse);
    }
    EXPECT_FLOAT_EQ(driver->ReverseTimer, 0.0f);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(driver->Resets, 0);
  }
}

}  // namespace
