#include <gtest/gtest.h>

#include <vector>

#include "AITestSupport.h"
#include "ai/PositioningAIControl.h"

namespace {

using aitest::AIScene;
using aitest::Line;
using aitest::WaypointSpec;
using sk::Vec3;

// A looped path of 100 m: 40 m along x, 10 m across, 40 m back, 10 m home, with waypoints every
// 10 m, so the route runs exactly along the long sides away from their ends.
std::vector<WaypointSpec> Loop100() {
  std::vector<WaypointSpec> points = Line(Vec3(0, 0, 0), Vec3(40, 0, 0), 10);
  std::vector<WaypointSpec> back = Line(Vec3(40, 0, 10), Vec3(0, 0, 10), 10);
  points.insert(points.end(), back.begin(), back.end());
  return points;
}

struct FollowerScene {
  explicit FollowerScene(const Vec3& carPosition, bool looped = true) {
    path = scene.Path(looped ? Loop100() : Line(Vec3(0, 0, 0), Vec3(30, 0, 0), 10), looped);
    car = scene.Car(carPosition, 90.0f);
    driver = scene.Driver<PositioningAIControl>(car, path, scene.Config);
    scene.engine.Frame(0.0);  // the start step, and no physics step yet
  }
  void MoveCar(const Vec3& position) { car->GetTransform().SetPosition(position); }

  AIScene scene{false};
  AIPath* path = nullptr;
  CarController* car = nullptr;
  PositioningAIControl* driver = nullptr;
};

TEST(PositioningAIControlTest, TheStartProgressIsTheNearestRoutePointOnTheHalfMetreGrid) {
  struct Case {
    Vec3 Car;
    float Progress;
  } cases[] = {
      {{30, 0, 0}, 30.0f},                                                   // 30 m along the 100 m loop, not 0
      {{12.3f, 0, 0}, 12.5f}, {{12.2f, 0, 0}, 12.0f}, {{25, 0, -3}, 25.0f},  // beside the route
      {{20, 0, 10}, 70.0f},                                                  // on the way back
      {{0, 0, 0}, 0.0f},  // the start and the end of the loop are one point: the earlier wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Car.x << ", " << c.Car.z);
    FollowerScene follower(c.Car);
    ASSERT_TRUE(follower.driver->Enabled());
    EXPECT_FLOAT_EQ(follower.path->Length(), 100.0f);
    EXPECT_FLOAT_EQ(follower.driver->ProgressDistance, c.Progress);
    EXPECT_EQ(follower.driver->ProgressPoint.Position, follower.path->GetRoutePoint(c.Progress).Position);
    EXPECT_EQ(follower.car->CarControl(), follower.driver);
  }
}

TEST(PositioningAIControlTest, TheProgressCatchesUpWithAStandingCarInHalfMetreStepsWithinOneStep) {
  FollowerScene follower(Vec3(12, 0, 0));
  follower.MoveCar(Vec3(27.3f, 0, 0));
  follower.scene.Steps(1);
  EXPECT_FLOAT_EQ(follower.driver->ProgressDistance, 27.5f);
  EXPECT_FLOAT_EQ(follower.driver->SpeedLimit, 20.0f);
  // It never runs backwards.
  follower.MoveCar(Vec3(20, 0, 0));
  follower.scene.Steps(1);
  EXPECT_FLOAT_EQ(follower.driver->ProgressDistance, 27.5f);
}

TEST(PositioningAIControlTest, OnALoopTheProgressGrowsPastTheLengthAndNeverFinishes) {
  FollowerScene follower(Vec3(0, 0, 3));
  follower.driver->ProgressDistance = 99.0f;
  follower.driver->ProgressPoint = follower.path->GetRoutePoint(99.0f);
  follower.MoveCar(Vec3(15.2f, 0, 0));
  follower.scene.Steps(1);
  EXPECT_FLOAT_EQ(follower.driver->ProgressDistance, 115.5f);
  EXPECT_FALSE(follower.driver->Finished());
  follower.driver->ProgressDistance = 1e6f;
  EXPECT_FALSE(follower.driver->Finished());
}

TEST(PositioningAIControlTest, AnOpenPathIsFinishedExactlyWhenTheProgressReachesItsLength) {
  FollowerScene follower(Vec3(5, 0, 0), false);
  ASSERT_FLOAT_EQ(follower.path->Length(), 30.0f);
  EXPECT_FALSE(follower.driver->Finished());
  follower.driver->ProgressDistance = 29.99f;
  EXPECT_FALSE(follower.driver->Finished());
  follower.driver->ProgressDistance = 30.0f;
  EXPECT_TRUE(follower.driver->Finished());
  // Past the end the route has no direction, so the progress stops chasing the car there.
  follower.driver->ProgressDistance = 5.0f;
  follower.MoveCar(Vec3(80, 0, 0));
  follower.scene.Steps(1);
  EXPECT_FLOAT_EQ(follower.driver->ProgressDistance, 30.0f);
  // A path that is gone leaves nothing to follow: the driver counts as finished.
  sk::GameObject::Destroy(&follower.path->GetGameObject());
  follower.driver->ProgressDistance = 0.0f;
  follower.scene.Steps(1);
  EXPECT_TRUE(follower.driver->Finished());
}

}  // namespace
