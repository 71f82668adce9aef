// The race on the test track, run by the headless game: three AI race cars and the player's car
// on autopilot lap the track's race route, and the report tells how each one fared.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "GameRun.h"

namespace {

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
  // The racers; the drift rival has a route of its own and the chaser waits off the road.
  std::set<std::string> racers;
  std::set<std::string> others;
  for (const nlohmann::json& entry : ai)
    (entry["kind"] == "RaceAIControl" ? racers : others).insert(entry["object"].get<std::string>());
  EXPECT_EQ(racers, (std::set<std::string>{player, "AI_Race_1", "AI_Race_2", "AI_Race_3"})) << ai.dump(2);
  EXPECT_EQ(others, (std::set<std::string>{"AI_Drift", "AI_Pursuit"})) << ai.dump(2);
  // The chaser never sees the race route: a car racing round it is no prey.
  const nlohmann::json* chaser = Entry(ai, "AI_Pursuit");
  ASSERT_NE(chaser, nullptr);
  EXPECT_EQ((*chaser)["inPursuit"], false);

  int overtakes = 0;
  for (const nlohmann::json& entry : ai) {
    if (entry["kind"] != "RaceAIControl") continue;
    const std::string name = entry["object"];
    SCOPED_TRACE(name);
    const double length = entry["pathLength"].get<double>();
    EXPECT_GT(length, 400.0);  // the whole route round the track, not a stub of it
    EXPECT_EQ(length, (*Entry(ai, "AI_Race_1"))["pathLength"].get<double>()) << "every racer follows the one route";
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
  // Places change on the road: the sports cars get past the pickup, and each other.
  EXPECT_GE(overtakes, 2) << "the cars raced in file from start to end";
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
  ASSERT_EQ(ai.size(), 5u) << ai.dump(2);
  EXPECT_EQ(Entry(ai, "Car_0"), nullptr);
  for (const char* name : {"AI_Race_1", "AI_Race_2", "AI_Race_3", "AI_Drift"}) {
    const nlohmann::json* entry = Entry(ai, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_GT((*entry)["speed"].get<double>(), 5.0) << name;
    EXPECT_GE((*entry)["lapTimes"].size(), 1u) << name;
  }
}

// A copy of the game's assets whose test track a test edits; removed again at the end.
class EditedTrack {
 public:
  EditedTrack() {
    char pattern[] = "/tmp/skidline-ai-track-XXXXXX";
    root_ = std::filesystem::path(mkdtemp(pattern));
    std::filesystem::copy(SKIDLINE_ASSET_DIR, Assets(), std::filesystem::copy_options::recursive);
    Objects = nlohmann::json::parse(std::ifstream(ScenePath()))["objects"];
  }
  ~EditedTrack() { std::filesystem::remove_all(root_); }

  std::filesystem::path Assets() const { return root_ / "assets"; }
  nlohmann::json* Find(const std::string& name) {
    for (nlohmann::json& object : Objects)
      if (object.value("name", "") == name) return &object;
    return nullptr;
  }
  // Writes the edited scene and runs the game on it.
  nlohmann::json Run(const std::string& arguments, std::string& output) {
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(ScenePath()));
    scene["objects"] = Objects;
    std::ofstream(ScenePath()) << scene.dump(1);
    return RunGame("--scene test_track " + arguments + " --assets \"" + Assets().string() + "\"", output);
  }

  nlohmann::json Objects;

 private:
  std::filesystem::path ScenePath() const { return Assets() / "scenes" / "93_test_track.json"; }
  std::filesystem::path root_;
};

TEST(AiRaceTrackReportTest, WithoutAnAiPathTheDriversAndTheAutopilotSaySoAndDriveNothing) {
  EditedTrack track;
  auto& objects = track.Objects;
  const auto before = objects.size();
  objects.erase(std::remove_if(objects.begin(), objects.end(),
                               [](const nlohmann::json& object) {
                                 const std::string name = object.value("name", "");
                                 return name == "RaceRoute" || name == "DriftRoute";
                               }),
                objects.end());
  ASSERT_EQ(objects.size(), before - 2);
  // The AI cars named them as their paths: now they look for the scene's first path instead.
  int drivers = 0;
  for (auto& object : objects) {
    if (!object.contains("components")) continue;
    for (auto& component : object["components"]) {
      const std::string type = component.value("type", "");
      if (type == "RaceAIControl" || type == "DriftAIControl") drivers += static_cast<int>(component.erase("AIPath"));
    }
  }
  ASSERT_EQ(drivers, 4);

  std::string output;
  const nlohmann::json r = track.Run("--autopilot --seconds 3", output);
  ASSERT_TRUE(r.is_object());
  // Each path driver and the autopilot report the missing path once; none of them drives.
  // (The chaser needs no path: it waits for its prey as before.)
  const nlohmann::json& errors = r["log"]["lastErrors"];
  EXPECT_EQ(r["log"]["errors"], 5) << errors.dump();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "AIPath not found"), 4) << errors.dump();
  EXPECT_EQ(std::count_if(
                errors.begin(), errors.end(),
                [](const nlohmann::json& e) { return e.get<std::string>().find("no AI path") != std::string::npos; }),
            1)
      << errors.dump();
  ASSERT_EQ(r["ai"].size(), 1u) << r["ai"].dump(2);
  EXPECT_EQ(r["ai"][0]["kind"], "PursuitAIControl");
  ASSERT_TRUE(r["player"].is_object());
  EXPECT_EQ(r["player"]["object"], "Car_0");
  EXPECT_LT(r["player"]["speed"].get<double>(), 0.05);
}

TEST(AiRaceTrackReportTest, ACarStartingOnTheGrassIsOffTheRoadUntilItReachesTheStartPad) {
  // The pickup starts 20 m out on the grass beside the start pad (whose edge is at x = -40),
  // 20 m behind the others, so its way to them passes behind the jump standing on the pad's
  // west half (z from -16.5 to 12); they start on the pad.
  EditedTrack track;
  nlohmann::json* pickup = track.Find("AI_Race_2");
  ASSERT_NE(pickup, nullptr);
  (*pickup)["position"] = {-60.0, 0.07, -30.0};

  std::string output;
  const nlohmann::json r = track.Run("--seconds 15 --seed 1", output);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  const nlohmann::json* off = Entry(r["ai"], "AI_Race_2");
  ASSERT_NE(off, nullptr) << r["ai"].dump(2);
  // The way to the pad is 20 m of grass at least, at well under 20 m/s.
  EXPECT_GT((*off)["longestOffRoad"].get<double>(), 1.0);
  EXPECT_LT((*off)["longestOffRoad"].get<double>(), 12.0);
  EXPECT_GE((*off)["offRoadTime"].get<double>(), (*off)["longestOffRoad"].get<double>());
  EXPECT_GT((*off)["speed"].get<double>(), 5.0);
  for (const char* name : {"AI_Race_1", "AI_Race_3"}) {
    const nlohmann::json* on = Entry(r["ai"], name);
    ASSERT_NE(on, nullptr) << name;
    EXPECT_LT((*on)["longestOffRoad"].get<double>(), 1.0) << name;
  }
}

}  // namespace
