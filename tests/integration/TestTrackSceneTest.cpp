// The headless runner on the test track: the scene loads without errors and the first car of
// the start stands on its wheels where it was placed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

TEST(TestTrackSceneTest, ThreeSecondsHeadlessLoadWithoutErrorsWithTheSportsCarAtRest) {
  char pattern[] = "/tmp/skidline-track-run-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string report = folder + "/r.json";
  const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"") + SKIDLINE_BINARY +
                              "\" --headless --scene test_track --seconds 3 --prefs :memory: --report \"" + report +
                              "\" > \"" + folder + "/out.txt\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(folder + "/out.txt").rdbuf();
  nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
  std::filesystem::remove_all(folder);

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
