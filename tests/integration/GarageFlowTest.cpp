// The game's first screen driven as a player would, through the checked-in timelines:
//   garage_to_level_1.json        next vehicle, back, select, play, level 1 (mouse clicks)
//   garage_to_level_1_touch.json  the same with a finger on a phone (--mobile)
//   garage_buy_rally_hatch.json   two vehicles on, buy, play, level 1
// and the report read at the end: the level loaded, the saved data, the car driven. The clicks
// begin at 7 s: the game's first interstitial advert (raised at start, loaded after 1 s) covers
// the screen until its countdown of 5 s ends, when it closes by itself in a headless run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameRun.h"
#include "engine/store/Store.h"

namespace {

std::string Timeline(const std::string& name) { return std::string(SKIDLINE_TEST_DIR) + "/integration/data/" + name; }

struct FlowCase {
  const char* Name;
  const char* Timeline;
  const char* Extra;
};

class GarageFlow : public ::testing::TestWithParam<FlowCase> {};

// From a fresh store the player reaches level 1 and drives the starter vehicle there.
TEST_P(GarageFlow, AFreshPlayerClicksThroughTheGarageIntoLevelOne) {
  const FlowCase& c = GetParam();
  std::string output;
  const nlohmann::json r =
      RunGame("--scene garage --seconds 12 --input \"" + Timeline(c.Timeline) + "\" " + c.Extra, output);
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["scene"]["index"], 1) << output;
  EXPECT_EQ(r["scene"]["name"], "level_1");
  EXPECT_EQ(r["prefs"]["Current_Car"], 0);
  EXPECT_EQ(r["prefs"]["PrchasedVehicle0"], 1) << "selecting the starter vehicle records it as owned";
  EXPECT_EQ(r["prefs"]["LevelNumber"], 1);
  ASSERT_TRUE(r["player"].is_object()) << r.dump(2);
  EXPECT_EQ(r["player"]["object"], "Car_0");
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"].dump(2);
}

INSTANTIATE_TEST_SUITE_P(Garage, GarageFlow,
                         ::testing::Values(FlowCase{"Mouse", "garage_to_level_1.json", ""},
                                           FlowCase{"Finger", "garage_to_level_1_touch.json", "--mobile"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// With 3000 coins the rally hatchback (vehicle 2, 3000 coins) is bought, which leaves nothing,
// owns it, makes it the current car, and level 1 is then driven in it.
TEST(GarageBuy, ABoughtVehicleIsOwnedCurrentAndDrivenInTheLevel) {
  char pattern[] = "/tmp/skidline-prefs-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string prefs = folder + "/prefs.db";
  {
    sk::Store store;
    ASSERT_TRUE(store.Open(prefs));
    store.SetInt("Total_Coin", 3000);
  }
  std::string output;
  const nlohmann::json r =
      RunGame("--scene garage --seconds 12 --input \"" + Timeline("garage_buy_rally_hatch.json") + "\"", output, prefs);
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["scene"]["index"], 1) << output;
  EXPECT_EQ(r["prefs"]["Total_Coin"], 0);
  EXPECT_EQ(r["prefs"]["PrchasedVehicle2"], 1);
  EXPECT_EQ(r["prefs"]["Current_Car"], 2);
  ASSERT_TRUE(r["player"].is_object()) << r.dump(2);
  EXPECT_EQ(r["player"]["object"], "Car_2");
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"].dump(2);
}

}  // namespace
