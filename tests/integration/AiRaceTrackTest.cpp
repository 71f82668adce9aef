// The race on the test track, run by the headless game: three AI race cars and the player's car
// on autopilot lap the track's race route, and the report tells how each one fared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

// Runs the game headless and returns its report; the output is kept for failure messages.
nlohmann::json RunGame(const std::string& arguments, std::string& output) {
  char pattern[] = "/tmp/skidline-ai-race-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string report = folder + "/r.json";
  const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"") + SKIDLINE_BINARY +
                              "\" --headless --prefs :memory: " + arguments + " --report \"" + report + "\" > \"" +
                              folder + "/out.txt\" 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream outFile(folder + "/out.txt");
  output.assign(std::istreambuf_iterator<char>(outFile), std::istreambuf_iterator<char>());
  nlohmann::json r;
  if (status == 0) r = nlohmann::json::parse(std::ifstream(report));
  std::filesystem::remove_all(folder);
  EXPECT_EQ(status, 0) << output;
  return r;
}

const nlohmann::json* Entry(const nlohmann::json& ai, const std::string& object) {
  for (const nlohmann::json& entry : ai)
    if (entry["object"] == object) return &entry;
  return nullptr;
}

// The slowest car of the field needs about 90 s for its first three laps from the standing
// start; the run gives it some time over.
constexpr double RaceSeconds = 105.0;

class AiRaceTrackTest : public testing::TestWithParam<int> {};

TEST_P(AiRaceTrackTest, ThreeAiCarsAndTheAutopilotLapCleanlyAndRace) {
  std::string output;
  const nlohmann::json r = RunGame("--scene test_track --autopilot --seconds " + std::to_string(RaceSeconds) +
                                       " --seed " + std::to_string(GetParam()),
                                   output);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();

  // The player's car is a player car, and the autopilot is its driver.
  ASSERT_TRUE(r["player"].is_object()) << r.dump(2);
  const std::string player = r["player"]["object"];
  EXPECT_EQ(player.rfind("Car_", 0), 0u) << player;
  const nlohmann::json& ai = r["ai"];
  ASSERT_TRUE(ai.is_array());
  std::set<std::string> drivers;
  for (const nlohmann::json& entry : ai) drivers.insert(entry["object"].get<std::string>());
  EXPECT_EQ(drivers, (std::set<std::string>{player, "AI_Race_1", "AI_Race_2", "AI_Race_3"})) << ai.dump(2);

  int overtakes = 0;
  for (const nlohmann::json& entry : ai) {
    const std::string name = entry["object"];
    SCOPED_TRACE(name);
    EXPECT_EQ(entry["kind"], "RaceAIControl");
    const double length = entry["pathLength"].get<double>();
    EXPECT_GT(length, 400.0);  // the whole route round the track, not a stub of it
    EXPECT_EQ(length, ai[0]["pathLength"].get<double>()) << "every car follows the one route";
    // Three laps from where it started, each one counted by the race record too.
    EXPECT_GE(entry["progress"].get<double>(), 3.0 * length);
    EXPECT_GE(entry["progress"].get<double>() - entry["startProgress"].get<double>(), 3.0 * length);
    ASSERT_GE(entry["lapTimes"].size(), 3u);
    EXPECT_LE(entry["resets"].get<int>(), 1);
    // Off the road (most of its grounded wheels on the grass) never longer than 2 s at a time.
    EXPECT_LE(entry["longestOffRoad"].get<double>(), 2.0);
    // Racing, not crawling: the laps after the standing start take well under 40 s (75 km/h
    // on average) and the straight sees more than 20 m/s.
    for (size_t lap = 1; lap < entry["lapTimes"].size(); ++lap) EXPECT_LT(entry["lapTimes"][lap].get<double>(), 40.0);
    EXPECT_GT(entry["topSpeed"].get<double>(), 20.0);
    overtakes += entry["overtakes"].get<int>();
  }
  EXPECT_GE(overtakes, 1) << "the cars raced in file from start to end";
}

INSTANTIATE_TEST_SUITE_P(Seeds, AiRaceTrackTest, testing::Values(1, 2, 3));

TEST(AiRaceTrackReportTest, WithoutTheAutopilotThePlayersCarStaysParkedAndOutOfTheAiSection) {
  // The AI cars start behind the player's car and pass it in their own lane.
  std::string output;
  const nlohmann::json r = RunGame("--scene test_track --seconds 40 --seed 1", output);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  ASSERT_TRUE(r["player"].is_object());
  EXPECT_EQ(r["player"]["object"], "Car_0");
  EXPECT_LT(r["player"]["speed"].get<double>(), 0.05);
  EXPECT_NEAR(r["player"]["position"][0].get<double>(), -2.5, 0.1);
  EXPECT_NEAR(r["player"]["position"][2].get<double>(), 0.0, 0.1);
  const nlohmann::json& ai = r["ai"];
  ASSERT_EQ(ai.size(), 3u) << ai.dump(2);
  for (const char* name : {"AI_Race_1", "AI_Race_2", "AI_Race_3"}) {
    const nlohmann::json* entry = Entry(ai, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_GT((*entry)["speed"].get<double>(), 5.0) << name;
    EXPECT_GE((*entry)["lapTimes"].size(), 1u) << name;
  }
}

TEST(AiRaceTrackReportTest, WithoutAnAiPathTheDriversAndTheAutopilotSaySoAndDriveNothing) {
  // The test track with its race route taken out, from a copy of the game's assets.
  char pattern[] = "/tmp/skidline-ai-nopath-XXXXXX";
  const std::filesystem::path assets = std::filesystem::path(mkdtemp(pattern)) / "assets";
  std::filesystem::copy(SKIDLINE_ASSET_DIR, assets, std::filesystem::copy_options::recursive);
  const std::filesystem::path scene = assets / "scenes" / "93_test_track.json";
  nlohmann::json track = nlohmann::json::parse(std::ifstream(scene));
  auto& objects = track["objects"];
  const auto before = objects.size();
  objects.erase(std::remove_if(objects.begin(), objects.end(),
                               [](const nlohmann::json& object) { return object.value("name", "") == "RaceRoute"; }),
                objects.end());
  ASSERT_EQ(objects.size(), before - 1);
  // The AI cars named it as their path: now they look for the scene's first path instead.
  int drivers = 0;
  for (auto& object : objects) {
    if (!object.contains("components")) continue;
    for (auto& component : object["components"])
      if (component.value("type", "") == "RaceAIControl") drivers += static_cast<int>(component.erase("AIPath"));
  }
  ASSERT_EQ(drivers, 3);
  std::ofstream(scene) << track.dump(1);

  std::string output;
  const nlohmann::json r =
      RunGame("--scene test_track --autopilot --seconds 3 --assets \"" + assets.string() + "\"", output);
  std::filesystem::remove_all(assets.parent_path());
  ASSERT_TRUE(r.is_object());
  // Each AI car's driver and the autopilot report the missing path once; none of them drives.
  const nlohmann::json& errors = r["log"]["lastErrors"];
  EXPECT_EQ(r["log"]["errors"], 4) << errors.dump();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "AIPath not found"), 3) << errors.dump();
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const nlohmann::json& e) { return e.get<std::string>().find("no AI path") != std::string::npos; }),
            1)
      << errors.dump();
  EXPECT_EQ(r["ai"], nlohmann::json::array());
  ASSERT_TRUE(r["player"].is_object());
  EXPECT_EQ(r["player"]["object"], "Car_0");
  EXPECT_LT(r["player"]["speed"].get<double>(), 0.05);
}

}  // namespace
