// Drivers joining the race record: the monitor looks for them every half second, and a driver
// counts once it is live, bound to its car and following a path. Cars float without gravity
// on a straight path, so nothing else happens to them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AITestSupport.h"
#include "ai/RaceAIControl.h"
#include "game/RaceMonitor.h"

namespace {

using aitest::AIScene;
using aitest::Line;
using sk::Vec3;

TEST(RaceMonitorJoinTest, DriversJoinOnceTheyAreSetUpHoweverLateThatIs) {
  AIScene scene(false);
  AIPath* path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 400), 10), true);
  // The monitor starts first: the driver beside it is live then but binds its car only in its
  // own start step, after the monitor's first look.
  auto* monitor = sk::GameObject::Create("Monitor")->AddComponent<RaceMonitor>();
  auto* early = scene.Driver<RaceAIControl>(scene.Car(Vec3(0, 0, 20), 0.0f, "Early"), path, scene.Config);
  // Live and bound, but its path is handed over only later, by game code; nothing in the scene
  // comes to life or goes then.
  auto* pathless = scene.Driver<RaceAIControl>(scene.Car(Vec3(6, 0, 20), 0.0f, "Pathless"), path, scene.Config);
  // Switched off before it ever starts.
  auto* parked = scene.Driver<RaceAIControl>(scene.Car(Vec3(-6, 0, 20), 0.0f, "Parked"), path, scene.Config);
  parked->SetEnabled(false);

  scene.Steps(1);
  ASSERT_NE(pathless->Car.Get(), nullptr);
  pathless->AIPath.Reset();
  scene.Steps(1);
  EXPECT_EQ(monitor->Find(*early), nullptr) << "not bound to its car at the monitor's first look";

  const double lookEvery = RaceMonitor::JoinCheckSeconds + AIScene::Step;
  scene.Seconds(lookEvery);
  EXPECT_NE(monitor->Find(*early), nullptr) << "joins at the next look once bound";
  EXPECT_EQ(monitor->Find(*pathless), nullptr);
  EXPECT_EQ(monitor->Find(*parked), nullptr);

  struct Join {
    const char* What;
    std::function<RaceAIControl*()> Do;
  };
  RaceAIControl* late = nullptr;
  const std::vector<Join> joins = {
      {"a path given to a live driver",
       [&] {
         pathless->AIPath = path;
         return pathless;
       }},
      {"a switched-off driver switched on",
       [&] {
         parked->SetEnabled(true);
         return parked;
       }},
      {"a car that arrives later",
       [&] {
         late = scene.Driver<RaceAIControl>(scene.Car(Vec3(0, 0, 60), 0.0f, "Late"), path, scene.Config);
         return late;
       }},
  };
  for (const Join& join : joins) {
    RaceAIControl* driver = join.Do();
    scene.Seconds(lookEvery + AIScene::Step);
    const RaceMonitor::Record* record = monitor->Find(*driver);
    ASSERT_NE(record, nullptr) << join.What;
    EXPECT_NEAR(record->StartProgress, driver->ProgressDistance, 15.0) << join.What;
  }
  EXPECT_EQ(monitor->Records().size(), 4u) << "each driver is recorded once";
}

}  // namespace
