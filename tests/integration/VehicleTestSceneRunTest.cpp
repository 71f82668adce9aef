// The headless runner on the vehicle test scene: the report's player section describes the
// test car resting on the terrain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

TEST(VehicleTestSceneRunTest, ThreeSecondsHeadlessReportTheCarAtRestOnItsWheels) {
  char pattern[] = "/tmp/skidline-vehicle-run-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string report = folder + "/r.json";
  const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"") + SKIDLINE_BINARY +
                              "\" --headless --scene vehicle_test --seconds 3 --prefs :memory: --report \"" + report +
                              "\" > \"" + folder + "/out.txt\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(folder + "/out.txt").rdbuf();
  nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
  std::filesystem::remove_all(folder);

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
