// Level 1 played through as a player would, from checked-in input timelines: driven to its
// goal, the coins collected, the offered car claimed, an advert shown and level 2 loaded; and
// driven into the road block, which ends the level, then retried.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameRun.h"

namespace {

const std::string Data = std::string(SKIDLINE_TEST_DIR) + "/integration/data/";

TEST(LevelLoopTest, Level1IsWonPaysItsCoinsOffersACarShowsAnAdvertAndLeadsToLevel2) {
  std::string output;
  const nlohmann::json r = RunGame("--scene level_1 --seconds 50 --input \"" + Data + "level1_win.json\"", output);
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["log"]["errors"], 0) << output;
  // The win was counted once, and the five coins of the coin panel paid 50 each.
  EXPECT_EQ(r["prefs"]["CurrentLevelNumber"], 1);
  EXPECT_EQ(r["prefs"]["Total_Coin"], 250);
  EXPECT_EQ(r["level"]["coinsAdded"], 250);
  // A fresh player owns nothing yet: vehicle 0 was offered and claimed.
  EXPECT_EQ(r["prefs"]["Current_Car"], 0);
  EXPECT_EQ(r["prefs"]["PrchasedVehicle0"], 1);
  // The request of the first start and the one of the level end; both were shown.
  EXPECT_EQ(r["level"]["advertRequests"], 2);
  EXPECT_EQ(r["level"]["interstitialsShown"], 2);
  // Level 2 is running, after level 1.
  ASSERT_EQ(r["scenes"].size(), 2u);
  EXPECT_EQ(r["scenes"][0]["index"], 1);
  EXPECT_EQ(r["scenes"][1]["index"], 2);
  EXPECT_GT(r["scenes"][1]["gameTime"].get<double>(), 20.0);
  EXPECT_EQ(r["scene"]["name"], "level_2");
  EXPECT_EQ(r["level"]["number"], 2);
  EXPECT_EQ(r["level"]["state"], "playing");
  EXPECT_EQ(r["player"]["object"], "Car_0");
}

TEST(LevelLoopTest, HittingTheRoadBlockEndsLevel1AndRetryPlaysItAgain) {
  std::string output;
  const nlohmann::json r = RunGame("--scene level_1 --seconds 26 --input \"" + Data + "level1_crash.json\"", output);
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["log"]["errors"], 0) << output;
  EXPECT_FALSE(r["prefs"].contains("CurrentLevelNumber")) << "a crash wins nothing";
  ASSERT_EQ(r["scenes"].size(), 2u);
  EXPECT_EQ(r["scenes"][1]["index"], 1) << "the retry replays the same level";
  EXPECT_EQ(r["level"]["state"], "playing");
  EXPECT_EQ(r["level"]["advertRequests"], 2) << "the retry raised the advert request";
  EXPECT_LT(std::abs(r["player"]["position"][2].get<double>()), 1.0) << "back at the start";
}

}  // namespace
