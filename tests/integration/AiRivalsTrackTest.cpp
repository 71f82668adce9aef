// The test track's other AI rivals, run by the headless game: the drift rival that slides
// round its own route through the west bends, and the chaser parked on the grass north-east of
// the start pad that hunts the player once it notices the player's car.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "GameRun.h"

namespace {

const nlohmann::json* Entry(const nlohmann::json& ai, const std::string& object) {
  for (const nlohmann::json& entry : ai)
    if (entry["object"] == object) return &entry;
  return nullptr;
}

// The bends of the drift route, as stretches of distance along it (m): where its heading turns
// by more than 50 degrees within 30 m. Worked out from the route's waypoints in the scene, a
std::vector<std::pair<double, double>> DriftRouteBends() {
  const nlohmann::json scene =
      nlohmann::json::parse(std::ifstream(std::string(SKIDLINE_ASSET_DIR) + "/scenes/93_test_track.json"));
  std::vector<std::pair<double, double>> points;
  for (const nlohmann::json& object : scene["objects"])
    if (object.value("name", "") == "DriftRoute")
      for (const nlohmann::json& child : object["children"])
        points.emplace_back(child["position"][0].get<double>(), child["position"][2].get<double>());
  std::vector<double> along{0.0};
  std::vector<double> heading;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& [ax, az] = points[i];
    const auto& [bx, bz] = points[(i + 1) % n];
    along.push_back(along.back() + std::hypot(bx - ax, bz - az));
    heading.push_back(std::atan2(bx - ax, bz - az));
  }
  const double length = along.back();
  auto headingAt = [&](double s) {
    s = std::fmod(s + length, length);
    size_t i = 0;
    while (i + 1 < n && along[i + 1] <= s) ++i;
    return heading[i];
  };
  std::vector<std::pair<double, double>> bends;
  bool inBend = false;
  for (double s = 0.0; s < length; s += 1.0) {
    double turn = std::abs(headingAt(s + 15.0) - headingAt(s - 15.0));
    if (turn > M_PI) turn = 2.0 * M_PI - turn;
    const bool bend = turn > 50.0 * M_PI / 180.0;
    if (bend && !inBend) bends.emplace_back(s, s);
    if (bend) bends.back().second = s;
    inBend = bend;
  }
  // A bend that runs over the route's start is one bend: it ends beyond the length.
  if (bends.size() > 1 && bends.front().first == 0.0 && bends.back().second >= std::floor(length - 1.0)) {
    bends.back().second = bends.front().second + length;
    bends.erase(bends.begin());
  }
  return bends;
}

TEST(AiRivalsTrackTest, TheDriftRivalSlidesThroughEveryBendOfEveryLapWithoutSpinning) {
  const std::vector<std::pair<double, double>> bends = DriftRouteBends();
  ASSERT_EQ(bends.size(), 2u) << "the route's two hairpins, north and south";

  std::string output;
  const nlohmann::json r = RunGame("--scene test_track --seconds 60 --seed 1", output);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  const nlohmann::json* drift = Entry(r["ai"], "AI_Drift");
  ASSERT_NE(drift, nullptr) << r["ai"].dump(2);
  EXPECT_EQ((*drift)["kind"], "DriftAIControl");
  EXPECT_LE((*drift)["resets"].get<int>(), 1);
  const size_t laps = (*drift)["lapTimes"].size();
  ASSERT_GE(laps, 2u) << drift->dump(2);

  // Every lap, in each bend, a slide whose drift angle passes 20 degrees; none turns the car
  // round (past 90 degrees it would be travelling backwards).
  std::vector<size_t> slides(bends.size(), 0);
  for (const nlohmann::json& slide : (*drift)["drifts"]) {
    const double peak = slide["peak"].get<double>();
    EXPECT_LT(peak, 90.0) << slide.dump();
    if (peak <= 20.0) continue;
    const double at = slide["at"].get<double>();
    for (size_t b = 0; b < bends.size(); ++b)
      for (double place : {at, at + (*drift)["pathLength"].get<double>()})
        if (place >= bends[b].first - 10.0 && place <= bends[b].second + 10.0) ++slides[b];
  }
  for (size_t b = 0; b < bends.size(); ++b)
    EXPECT_GE(slides[b], laps) << "bend " << bends[b].first << " … " << bends[b].second
                               << " m: " << (*drift)["drifts"].dump();
  EXPECT_GT((*drift)["topDriftAngle"].get<double>(), 20.0);
  // It laps at a drifter's pace, not a crawl: over 12 m/s on the straights.
  EXPECT_GT((*drift)["topSpeed"].get<double>(), 12.0);
}

// The player drives by a timeline (tests/integration/data/flee_from_chaser.json): full
// throttle from 0.5 s, a right turn from 2.5 to 3.5 s that points the car across the pad
// towards the chaser, then from 5.5 s the brakes and the hand brake until 7 s, and it rolls on;
// flee_from_chaser_rebuilt.json adds F2 at 9 s.
nlohmann::json Flee(double seconds, const std::string& file = "flee_from_chaser.json") {
  std::string output;
  const std::string timeline = std::string(SKIDLINE_TEST_DIR) + "/integration/data/" + file;
  nlohmann::json r =
      RunGame("--scene test_track --seconds " + std::to_string(seconds) + " --input \"" + timeline + "\"", output);
  EXPECT_TRUE(r.is_object()) << output;
  if (r.is_object()) {
    EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  }
  return r;
}

TEST(AiRivalsTrackTest, TheChaserWaitsUntilItNoticesThePlayerThenClosesInToWithinTenMetres) {
  // At 4 s the player is still more than 40 m away, beyond the chaser's sight: it waits, parked.
  const nlohmann::json early = Flee(4.0);
  ASSERT_TRUE(early.is_object());
  const nlohmann::json* waiting = Entry(early["ai"], "AI_Pursuit");
  ASSERT_NE(waiting, nullptr) << early["ai"].dump(2);
  EXPECT_EQ((*waiting)["kind"], "PursuitAIControl");
  EXPECT_EQ((*waiting)["inPursuit"], false);
  EXPECT_EQ((*waiting)["target"], "Car_0");
  EXPECT_GT((*waiting)["distanceToTarget"].get<double>(), 30.0);
  EXPECT_LT((*waiting)["speed"].get<double>(), 0.1);

  // Noticed at the sight check at 5 s; by 16 s it has caught the player up.
  const nlohmann::json late = Flee(16.0);
  ASSERT_TRUE(late.is_object());
  const nlohmann::json* chasing = Entry(late["ai"], "AI_Pursuit");
  ASSERT_NE(chasing, nullptr) << late["ai"].dump(2);
  EXPECT_EQ((*chasing)["inPursuit"], true);
  EXPECT_LT((*chasing)["distanceToTarget"].get<double>(), 10.0) << chasing->dump(2);
  EXPECT_LE((*chasing)["resets"].get<int>(), 1);
  ASSERT_TRUE(late["player"].is_object());
  EXPECT_EQ(late["player"]["object"], "Car_0");
}

TEST(AiRivalsTrackTest, ThePlayersCarRebuiltMidChaseIsStillTheChasersPrey) {
  // The same drive, and F2 at 9 s rebuilds the player's car where it stands: the chaser goes
  // after the new car and keeps closing in on it.
  const nlohmann::json before = Flee(8.9, "flee_from_chaser_rebuilt.json");
  const nlohmann::json after = Flee(16.0, "flee_from_chaser_rebuilt.json");
  ASSERT_TRUE(before.is_object() && after.is_object());
  const nlohmann::json* chasing = Entry(before["ai"], "AI_Pursuit");
  const nlohmann::json* still = Entry(after["ai"], "AI_Pursuit");
  ASSERT_TRUE(chasing && still);
  EXPECT_EQ((*chasing)["inPursuit"], true);
  EXPECT_EQ((*still)["inPursuit"], true);
  ASSERT_EQ((*still)["target"], "Car_0") << still->dump(2);
  EXPECT_LT((*still)["distanceToTarget"].get<double>(), (*chasing)["distanceToTarget"].get<double>() - 5.0);
}

}  // namespace
