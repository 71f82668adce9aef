// The headless runner on the test track: the scene loads without errors and the first car of
// the start stands on its wheels where it was placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameRun.h"

namespace {

TEST(TestTrackSceneTest, ThreeSecondsHeadlessLoadWithoutErrorsWithTheSportsCarAtRest) {
  std::string output;
  const nlohmann::json r = RunGame("--scene test_track --seconds 3", output);
  ASSERT_TRUE(r.is_object()) << output;

  EXPECT_EQ(r["scene"]["name"], "test_track");
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  const nlohmann::json& player = r["player"];
  ASSERT_TRUE(player.is_object()) << r.dump(2);
  EXPECT_EQ(player["object"], "Car_0");
  EXPECT_EQ(player["grounded"], true);
  EXPECT_LT(player["speed"].get<double>(), 0.05);
  // Placed at (-2.5, 0.07, 0) on the start pad, whose top is 0.02 m up: it settles on its
  // springs without rolling away.
  ASSERT_EQ(player["position"].size(), 3u);
  EXPECT_NEAR(player["position"][0].get<double>(), -2.5, 0.05);
  EXPECT_NEAR(player["position"][2].get<double>(), 0.0, 0.05);
  const double pitch = player["euler"][0].get<double>();
  EXPECT_LT(std::min(pitch, 360.0 - pitch), 1.0) << "level";
}

}  // namespace
