// Every level of the game can be won, and every vehicle of the roster can drive it.
//
// Won: from a fresh store, the autopilot alone (a race driver following the level's first AI
// path, which runs from the start to the goal) drives the level's car to the goal within the
// level's par time, in game seconds from the scene's start, with no crash on the way and no
// error line. The win counts one level ("CurrentLevelNumber" 1).
//
// Finished by every vehicle: with each vehicle of the roster made the current car, the
// autopilot wins the level too, no more than a third over its par (the par is the starter
// car's; the motorbike is the slowest through the bends); the bike is left out only where the
// win needs a trailer.
//
// Driven: with each vehicle of the roster made the current car, the level starts with that
// vehicle, which sets off under the autopilot and keeps its wheels on the ground.
//
// docs/levels.md lists the par times with the winning times measured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "engine/store/Store.h"

namespace {

struct LevelCase {
  const char* Scene;
  double ParSeconds;  // game seconds from the scene's start to the win
  bool BikeRides;     // false where the bike cannot start the level
  bool NeedsTrailer;  // won only with the trailer in tow, which the bike cannot pull
};

const LevelCase Levels[] = {
    {"level_1", 26.0, true, false},  {"level_2", 36.0, true, false}, {"level_3", 82.0, true, false},
    {"level_4", 75.0, true, false},  {"level_5", 47.0, true, false}, {"level_6", 55.0, true, true},
    {"level_7", 59.0, true, false},  {"level_8", 65.0, true, false}, {"level_9", 58.0, true, false},
    {"level_10", 80.0, true, false},
};

class LevelIsWinnable : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelIsWinnable, TheAutopilotWinsItWithinParFromAFreshStore) {
  const LevelCase& level = GetParam();
  std::string output;
  // Unscaled seconds: the finish approach runs in slow motion, so the run is given time beyond
  // the par for it and for the first steps of the victory sequence.
  const nlohmann::json r = RunGame(
      std::string("--scene ") + level.Scene + " --autopilot --seconds " + std::to_string(level.ParSeconds + 12.0),
      output);
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump(2);
  EXPECT_EQ(r["scene"]["name"], level.Scene) << "the level is still on screen";
  ASSERT_EQ(r["level"]["state"], "won") << r["level"].dump() << "\n" << r["player"].dump() << "\n" << r["ai"].dump();
  EXPECT_EQ(r["prefs"]["CurrentLevelNumber"], 1) << "one win counted";
  EXPECT_GT(r["level"]["stateTime"].get<double>(), 5.0);
  EXPECT_LE(r["level"]["stateTime"].get<double>(), level.ParSeconds) << "the winning time is over par";
  std::cout << "[ winning time ] " << level.Scene << " " << r["level"]["stateTime"].get<double>() << " s (par "
            << level.ParSeconds << " s)\n";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelIsWinnable, ::testing::ValuesIn(Levels),
                         [](const auto& info) { return std::string(info.param.Scene); });

// The roster, by vehicle index: the car objects "Car_0" ... "Car_4" of every level.
const int RosterSize = 5;
const int Bike = 4;

struct RosterCase {
  LevelCase Level;
  int Vehicle;
};

std::vector<RosterCase> RosterCases() {
  std::vector<RosterCase> cases;
  for (const LevelCase& level : Levels)
    for (int vehicle = 0; vehicle < RosterSize; ++vehicle)
      if (vehicle != Bike || level.BikeRides) cases.push_back({level, vehicle});
  return cases;
}

// A store in a folder of its own with the vehicle bought and chosen; the folder goes when the
// run is over.
class VehicleStore {
 public:
  explicit VehicleStore(int vehicle) {
    char pattern[] = "/tmp/skidline-prefs-XXXXXX";
    folder_ = mkdtemp(pattern);
    sk::Store store;
    if (store.Open(Path())) {
      store.SetInt("Current_Car", vehicle);
      store.SetInt("PrchasedVehicle" + std::to_string(vehicle), 1);
    }
  }
  ~VehicleStore() { std::filesystem::remove_all(folder_); }
  VehicleStore(const VehicleStore&) = delete;
  VehicleStore& operator=(const VehicleStore&) = delete;
  std::string Path() const { return folder_ + "/prefs.db"; }

 private:
  std::string folder_;
};

class LevelTakesEveryVehicle : public ::testing::TestWithParam<RosterCase> {};

TEST_P(LevelTakesEveryVehicle, TheChosenVehicleStartsAndDrivesOnTheGround) {
  const RosterCase& c = GetParam();
  const VehicleStore store(c.Vehicle);
  std::string output;
  const nlohmann::json r =
      RunGame(std::string("--scene ") + c.Level.Scene + " --autopilot --seconds 6", output, store.Path());
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump(2);
  EXPECT_EQ(r["level"]["state"], "playing");
  ASSERT_TRUE(r["player"].is_object()) << r.dump(2);
  EXPECT_EQ(r["player"]["object"], "Car_" + std::to_string(c.Vehicle));
  EXPECT_EQ(r["player"]["grounded"], true) << r["player"].dump();
  // Under way after six seconds, with the engine whole.
  EXPECT_GT(r["player"]["speed"].get<double>(), 5.0) << r["player"].dump();
  EXPECT_GT(r["player"]["engineHealth"].get<double>(), 0.6);
}

class LevelFinishedByEveryVehicle : public ::testing::TestWithParam<RosterCase> {};

TEST_P(LevelFinishedByEveryVehicle, TheAutopilotWinsItWithTheChosenVehicle) {
  const RosterCase& c = GetParam();
  const VehicleStore store(c.Vehicle);
  const double limit = c.Level.ParSeconds * 4.0 / 3.0;
  std::string output;
  const nlohmann::json r =
      RunGame(std::string("--scene ") + c.Level.Scene + " --autopilot --seconds " + std::to_string(limit + 12.0),
              output, store.Path());
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump(2);
  ASSERT_EQ(r["level"]["state"], "won") << r["level"].dump() << "\n" << r["player"].dump();
  EXPECT_LE(r["level"]["stateTime"].get<double>(), limit);
  std::cout << "[ winning time ] " << c.Level.Scene << " vehicle " << c.Vehicle << " "
            << r["level"]["stateTime"].get<double>() << " s\n";
}

std::vector<RosterCase> FinishingCases() {
  std::vector<RosterCase> cases;
  for (const RosterCase& c : RosterCases())
    if (c.Vehicle != Bike || !c.Level.NeedsTrailer) cases.push_back(c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Roster, LevelFinishedByEveryVehicle, ::testing::ValuesIn(FinishingCases()),
                         [](const auto& info) {
                           return std::string(info.param.Level.Scene) + "_Car_" + std::to_string(info.param.Vehicle);
                         });

INSTANTIATE_TEST_SUITE_P(Roster, LevelTakesEveryVehicle, ::testing::ValuesIn(RosterCases()), [](const auto& info) {
  return std::string(info.param.Level.Scene) + "_Car_" + std::to_string(info.param.Vehicle);
});

}  // namespace
