// A player drives the test track through the named input axes and buttons of a checked-in
// timeline (tests/integration/data/drive_test_track.json):
//   0.5–4 s   full throttle in the sports car (Car_0), a manual shift up at 1.2 s, main lights
//             at 1.5 s, the left signal at 2 s, steering right from 2.5 to 3.5 s, the next
//             camera view at 3 s;
//   4–6 s     brakes, with the hand brake for the first second; hazard lights at 5.5 s;
//   6.5 s     N: the pickup (Car_1), parked in front of the trailer, gets the rig;
//   7 s       the trailer is hitched; 7.5–9 s the pickup tows it forward, then brakes
//             to rest and holds the hand brake;
//   11 s      F2 rebuilds the pickup where it stands.
// The same timeline is stopped at three moments and the report read each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameRun.h"

namespace {

const std::string Timeline = std::string(SKIDLINE_TEST_DIR) + "/integration/data/drive_test_track.json";

nlohmann::json DriveFor(double seconds, const std::string& extra = "") {
  std::string output;
  nlohmann::json r = RunGame(
      "--scene test_track --seconds " + std::to_string(seconds) + " --input \"" + Timeline + "\"" + extra, output);
  EXPECT_TRUE(r.is_object()) << output;
  if (r.is_object()) {
    EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  }
  return r;
}

// A copy of the game's assets whose test track has no chaser: parked on the grass it notices the
// player's cars and, given time, rams the pickup that stands still for the reset.
class TrackWithoutChaser {
 public:
  TrackWithoutChaser() {
    char pattern[] = "/tmp/skidline-drive-XXXXXX";
    root_ = std::filesystem::path(mkdtemp(pattern));
    std::filesystem::copy(SKIDLINE_ASSET_DIR, root_ / "assets", std::filesystem::copy_options::recursive);
    const std::filesystem::path scene = root_ / "assets" / "scenes" / "93_test_track.json";
    nlohmann::json track = nlohmann::json::parse(std::ifstream(scene));
    nlohmann::json& objects = track["objects"];
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const nlohmann::json& o) { return o.value("name", "") == "AI_Pursuit"; }),
                  objects.end());
    std::ofstream(scene) << track.dump(1);
  }
  ~TrackWithoutChaser() { std::filesystem::remove_all(root_); }
  std::string Option() const { return " --assets \"" + (root_ / "assets").string() + "\""; }

 private:
  std::filesystem::path root_;
};

double Component(const nlohmann::json& player, const char* key, int i) { return player[key][i].get<double>(); }

// Heading in degrees within (-180, 180], 0 along +z, positive to the right.
double Heading(const nlohmann::json& player) {
  const double yaw = Component(player, "euler", 1);
  return yaw > 180.0 ? yaw - 360.0 : yaw;
}

TEST(PlayerDriveTest, SportsCarAcceleratesSteersRightBrakesToRestWithLightsAndHazard) {
  const nlohmann::json r = DriveFor(6.4);
  ASSERT_TRUE(r.is_object());
  const nlohmann::json& player = r["player"];
  ASSERT_TRUE(player.is_object()) << r.dump(2);
  EXPECT_EQ(player["object"], "Car_0");
  // It started at (-2.5, 0, 0) facing +z: 3.5 s of throttle take it well down the road, the
  // right turn leaves it heading right of where it started, the brakes stop it.
  EXPECT_GT(Component(player, "position", 2), 15.0) << player.dump();
  EXPECT_GT(Component(player, "position", 0), 0.0) << player.dump();
  EXPECT_GT(Heading(player), 10.0) << player.dump();
  EXPECT_LT(Heading(player), 120.0) << player.dump();
  EXPECT_LT(player["speed"].get<double>(), 1.5);
  EXPECT_EQ(player["grounded"], true);
  EXPECT_EQ(player["mainLights"], true);
  EXPECT_EQ(player["turns"], 3) << "hazard lights after the left signal";
  // One press of the view button: the second view is stored for the next level.
  EXPECT_EQ(r["prefs"]["CameraIndex0"], 1) << r["prefs"].dump();
}

TEST(PlayerDriveTest, NextCarGivesThePickupWhichHitchesAndTowsTheTrailer) {
  const nlohmann::json r = DriveFor(8.9);
  ASSERT_TRUE(r.is_object());
  const nlohmann::json& player = r["player"];
  ASSERT_TRUE(player.is_object()) << r.dump(2);
  EXPECT_EQ(player["object"], "Car_1");
  EXPECT_EQ(player["trailer"], "Trailer");
  // Parked at (2.5, 0, -0.5), it tows the trailer straight ahead.
  EXPECT_GT(Component(player, "position", 2), 2.0) << player.dump();
  EXPECT_NEAR(Component(player, "position", 0), 2.5, 1.0) << player.dump();
  EXPECT_GT(player["speed"].get<double>(), 2.0);
  EXPECT_GE(player["gear"].get<int>(), 1);
  // Pulling in gear, the engine runs above the pickup's idle of 750 rpm, and towing straight
  // the car travels where it points.
  EXPECT_GT(player["rpm"].get<double>(), 750.0) << player.dump();
  EXPECT_LT(std::fabs(player["slipAngle"].get<double>()), 10.0) << player.dump();
}

TEST(PlayerDriveTest, ResetKeyRebuildsThePickupWhereItStoodUnhitched) {
  const TrackWithoutChaser track;
  const nlohmann::json towing = DriveFor(10.95, track.Option());
  const nlohmann::json rebuilt = DriveFor(12.0, track.Option());
  ASSERT_TRUE(towing.is_object() && rebuilt.is_object());
  const nlohmann::json& before = towing["player"];
  const nlohmann::json& after = rebuilt["player"];
  ASSERT_TRUE(before.is_object() && after.is_object());
  EXPECT_EQ(after["object"], "Car_1") << "the rebuilt car keeps its name";
  EXPECT_EQ(after["trailer"], nullptr) << "a fresh car has nothing hitched";
  EXPECT_EQ(after["gear"], 0);
  // Rebuilt 2 m above where it stood, it drops back onto its wheels there.
  EXPECT_NEAR(Component(after, "position", 0), Component(before, "position", 0), 0.5);
  EXPECT_NEAR(Component(after, "position", 2), Component(before, "position", 2), 0.5);
  EXPECT_LT(before["speed"].get<double>(), 0.5) << "braked to rest before the reset";
  EXPECT_EQ(after["grounded"], true);
  EXPECT_EQ(rebuilt["prefs"]["CameraIndex0"], 1);
}

}  // namespace
