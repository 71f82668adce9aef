// The headless runner on the vehicle test scene: the report's player section describes the
// test car resting on the terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameRun.h"

namespace {

TEST(VehicleTestSceneRunTest, ThreeSecondsHeadlessReportTheCarAtRestOnItsWheels) {
  std::string output;
  const nlohmann::json r = RunGame("--scene vehicle_test --seconds 3", output);
  ASSERT_TRUE(r.is_object()) << output;

  EXPECT_EQ(r["scene"]["name"], "vehicle_test");
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  const nlohmann::json& player = r["player"];
  ASSERT_TRUE(player.is_object()) << r.dump(2);
  EXPECT_EQ(player["object"], "TestCar");
  EXPECT_EQ(player["grounded"], true);
  EXPECT_LT(player["speed"].get<double>(), 0.05);
  EXPECT_LT(player["speedInHour"].get<double>(), 0.05 * 3.6);
  ASSERT_EQ(player["position"].size(), 3u);
  // It was placed at (0, 1.4, -10) with its wheels 0.5 m above the flat middle of the terrain
  // and settles on its springs: body centre about 0.67 m up, where it was dropped.
  EXPECT_NEAR(player["position"][0].get<double>(), 0.0, 0.05);
  EXPECT_NEAR(player["position"][1].get<double>(), 0.67, 0.05);
  EXPECT_NEAR(player["position"][2].get<double>(), -10.0, 0.05);
  ASSERT_EQ(player["euler"].size(), 3u);
  const double pitch = player["euler"][0].get<double>();
  EXPECT_LT(std::min(pitch, 360.0 - pitch), 1.0) << "level";
}

}  // namespace
