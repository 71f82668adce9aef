// The motorbike ridden on the bike test ground by a timeline, through the player's input as a
// player would ride it:
//   ride_bike_bend.json  full throttle from 0.5 s; from 3.5 s half throttle and 0.8 of right
//                        steering, a long right-hand bend; straight on again from 10 s;
//   ride_bike_wall.json  full throttle from 0.5 s, straight at the wall 90 m ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameRun.h"

namespace {

nlohmann::json Ride(const std::string& timeline, double seconds) {
  std::string output;
  const std::string path = std::string(SKIDLINE_TEST_DIR) + "/integration/data/" + timeline;
  nlohmann::json r =
      RunGame("--scene bike_test --seconds " + std::to_string(seconds) + " --input \"" + path + "\"", output);
  EXPECT_TRUE(r.is_object()) << output;
  if (!r.is_object()) return r;
  EXPECT_EQ(r["log"]["errors"], 0) << r["log"]["lastErrors"].dump();
  EXPECT_TRUE(r["player"].is_object()) << r.dump(2);
  return r["player"];
}

// Heading in degrees within (-180, 180], 0 along +z, positive to the right.
double Heading(const nlohmann::json& player) {
  const double yaw = player["euler"][1].get<double>();
  return yaw > 180.0 ? yaw - 360.0 : yaw;
}

TEST(BikeRideTest, TheBikeAcceleratesLeansThroughABendWithoutFallingAndRightsItselfAfter) {
  // Straight: 3 s of throttle, upright and on line.
  const nlohmann::json straight = Ride("ride_bike_bend.json", 3.0);
  ASSERT_TRUE(straight.is_object());
  EXPECT_EQ(straight["object"], "Car_0");
  EXPECT_GT(straight["speed"].get<double>(), 10.0);
  EXPECT_NEAR(straight["bike"]["lean"].get<double>(), 0.0, 2.0);
  EXPECT_NEAR(std::abs(Heading(straight)), 0.0, 2.0);
  EXPECT_EQ(straight["bike"]["inCrash"], false);

  // In the bend: leaning into it (right side down) as far as a balanced turn of this speed and
  // radius needs, tens of degrees, on both wheels.
  const nlohmann::json bend = Ride("ride_bike_bend.json", 8.0);
  ASSERT_TRUE(bend.is_object());
  EXPECT_LT(bend["bike"]["lean"].get<double>(), -15.0) << bend.dump();
  EXPECT_GT(bend["bike"]["lean"].get<double>(), -50.0) << bend.dump();
  EXPECT_GT(Heading(bend), 20.0);
  EXPECT_EQ(bend["grounded"], true);
  EXPECT_EQ(bend["bike"]["inCrash"], false);

  // Out of it: upright again, still riding, pointing well round to the right.
  const nlohmann::json after = Ride("ride_bike_bend.json", 13.0);
  ASSERT_TRUE(after.is_object());
  EXPECT_NEAR(after["bike"]["lean"].get<double>(), 0.0, 5.0);
  EXPECT_GT(Heading(after), 45.0);
  EXPECT_GT(after["speed"].get<double>(), 10.0);
  EXPECT_EQ(after["bike"]["inCrash"], false);
}

TEST(BikeRideTest, RiddenIntoAWallTheBikeCrashesAndStaysDown) {
  const nlohmann::json riding = Ride("ride_bike_wall.json", 4.5);
  ASSERT_TRUE(riding.is_object());
  EXPECT_GT(riding["speed"].get<double>(), 15.0);
  EXPECT_EQ(riding["bike"]["inCrash"], false);

  // The wall's face is at z = 89.5: the bike stops there, crashed, and with the throttle still
  // held it goes nowhere.
  const nlohmann::json crashed = Ride("ride_bike_wall.json", 8.0);
  ASSERT_TRUE(crashed.is_object());
  EXPECT_EQ(crashed["bike"]["inCrash"], true);
  EXPECT_LT(crashed["position"][2].get<double>(), 89.5);
  EXPECT_GT(crashed["position"][2].get<double>(), 85.0);
  EXPECT_LT(crashed["speed"].get<double>(), 1.0);
}

}  // namespace
