// The sports car driven into the crash-test wall by checked-in timelines
// (tests/integration/data/crash_wall_60.json and crash_wall_20.json): full throttle down the
// lane, released so that it meets the wall at about 60 km/h, or eased to about 20 km/h and held
// there. The hard crash dents and damages the front (engine, head lights, a front wheel
// pushed in, the front bumper loose or gone); the slow one does far less.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameRun.h"

namespace {

nlohmann::json Crash(const char* timeline, double seconds) {
  std::string output;
  nlohmann::json r = RunGame("--scene crash_test --seconds " + std::to_string(seconds) + " --input \"" +
                                 std::string(SKIDLINE_TEST_DIR) + "/integration/data/" + timeline + "\"",
                             output);
  EXPECT_TRUE(r.is_object()) << output;
  if (r.is_object()) {
    EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  }
  return r;
}

double Part(const nlohmann::json& player, const char* name) { return player["parts"][name].get<double>(); }

double FrontLoss(const nlohmann::json& player) {
  double loss = 0.0;
  for (const char* name : {"Engine", "HeadL", "HeadR", "Wheel_FL", "Wheel_FR"}) loss += 1.0 - Part(player, name);
  return loss;
}

TEST(CrashWallTest, AtSixtyTheFrontCrumplesAndAtTwentyItIsOnlyScuffed) {
  // Just before the wall the car is whole and going about 60 km/h.
  const nlohmann::json before = Crash("crash_wall_60.json", 4.6);
  ASSERT_TRUE(before.is_object());
  const nlohmann::json& approach = before["player"];
  EXPECT_NEAR(approach["speedInHour"].get<double>(), 60.0, 8.0);
  EXPECT_DOUBLE_EQ(approach["engineHealth"].get<double>(), 1.0);
  EXPECT_EQ(approach["panels"]["BumperF"], "attached");

  const nlohmann::json hard = Crash("crash_wall_60.json", 7.0);
  ASSERT_TRUE(hard.is_object());
  const nlohmann::json& wreck = hard["player"];
  EXPECT_LT(wreck["speedInHour"].get<double>(), 10.0);  // stopped by the wall
  EXPECT_LT(wreck["engineHealth"].get<double>(), 0.95);
  EXPECT_DOUBLE_EQ(wreck["engineHealth"].get<double>(), Part(wreck, "Engine"));
  EXPECT_TRUE(Part(wreck, "HeadL") == 0.0 || Part(wreck, "HeadR") == 0.0) << wreck["parts"].dump();
  EXPECT_NE(wreck["panels"]["BumperF"], "attached");
  const double pushed =
      std::max(wreck["pushedIn"]["Wheel_FL"].get<double>(), wreck["pushedIn"]["Wheel_FR"].get<double>());
  EXPECT_GT(pushed, 0.02);
  // The back of the car was never hit.
  EXPECT_DOUBLE_EQ(Part(wreck, "BrakeL"), 1.0);
  EXPECT_EQ(wreck["panels"]["BumperR"], "attached");

  const nlohmann::json soft = Crash("crash_wall_20.json", 14.0);
  ASSERT_TRUE(soft.is_object());
  const nlohmann::json& scuffed = soft["player"];
  EXPECT_GT(scuffed["position"][2].get<double>(), 55.0);  // it did reach the wall
  EXPECT_LT(FrontLoss(scuffed), 0.5 * FrontLoss(wreck)) << scuffed["parts"].dump() << wreck["parts"].dump();
  EXPECT_GT(scuffed["engineHealth"].get<double>(), wreck["engineHealth"].get<double>());
  EXPECT_EQ(scuffed["panels"]["BumperF"], "attached");
}

}  // namespace
