#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "AITestSupport.h"
#include "ai/RaceAIControl.h"
#include "engine/core/MathUtil.h"

namespace {

using aitest::AIScene;
using aitest::Line;
using aitest::WaypointSpec;
using sk::Vec3;

// One race car with its driver in a world without ground or gravity, where a car keeps the
// speed it is given: the driver's first steps can be read off exactly.
struct FloatingRace {
  explicit FloatingRace(float speedLimit = 20.0f, float heading = 0.0f, float left = 1.5f, float right = 2.5f) {
    path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 300), 10, WaypointSpec{{}, left, right, speedLimit}), false);
    car = scene.Car(Vec3(0, 0, 50), heading);
    driver = scene.Driver<RaceAIControl>(car, path, scene.Config);
  }
  // Gives the car a speed along the route.
  void Speed(float v) { car->RB()->SetVelocity(Vec3(0, 0, v)); }
  // The world point at distance d along forward ray i, as the driver casts it now.
  Vec3 AlongMainRay(int i, float d) const {
    const ::RaceAIConfig& race = *driver->RaceAIConfig;
    const Vec3 origin = driver->MainHitPoints[i];
    const Vec3 local =
        sk::VecMath::Normalize(Vec3(-origin.x * race.OffsetForMainHitDirections, 0.0f, race.ObstacleHitDistance));
    const sk::Transform& transform = car->GetTransform();
    return transform.TransformPoint(origin) + transform.TransformDirection(local) * d;
  }
  // A post that the given forward ray meets at distance d (its near face).
  sk::GameObject* Post(const std::string& name, int ray, float d, const sk::Vec3* velocity = nullptr) {
    return scene.Box(name, AlongMainRay(ray, d + 0.2f), Vec3(0.4f, 2.0f, 0.4f), aitest::ObstacleLayer, velocity);
  }
  // Makes both sets of rays be cast in the next step.
  void CastNext() {
    driver->LastMainHitsTime = -1.0f;
    driver->LastAdditionalHitsTime = -1.0f;
  }

  AIScene scene{false};
  AIPath* path = nullptr;
  CarController* car = nullptr;
  RaceAIControl* driver = nullptr;
};

TEST(RaceAIControlTest, TheBendAheadAndTheSpeedSetThePedal) {
  // The car drives up the route at v with its nose turned away from it, so the turn-prediction
  // point lies `bearing` degrees off its axis. Speed wish: MinSpeed 6 at 30 degrees, the limit
  // straight ahead and from 60 degrees on; pedal = wish / v - 1, clamped.
  struct Case {
    float Bearing, Speed, Limit, Target;  // target: the smaller of the limit and the wish
  } cases[] = {
      {0, 15, 20, 20},  {15, 15, 20, 13}, {-15, 15, 20, 13}, {30, 15, 20, 6}, {45, 15, 20, 13},
      {60, 15, 20, 20}, {90, 15, 20, 20}, {0, 20, 20, 20},   {0, 25, 20, 20}, {0, 50, 20, 20},
      {0, 0, 20, 20},   {0, 0, 0, 0},     {0, 50, 100, 80},  // MaxSpeed 80 caps the wish
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bearing " << c.Bearing << " speed " << c.Speed << " limit " << c.Limit);
    FloatingRace race(c.Limit, -c.Bearing);
    race.Speed(c.Speed);
    race.scene.Steps(1);
    EXPECT_NEAR(race.driver->ProgressDistance, 50.0f, 1e-4f);
    const float pedal = c.Speed > 0 ? std::clamp(c.Target / c.Speed - 1.0f, -1.0f, 1.0f) : (c.Target > 0 ? 1.0f : 0.0f);
    EXPECT_NEAR(race.driver->Acceleration() - race.driver->BrakeReverse(), pedal, 1e-4f);
    EXPECT_FALSE(race.driver->HandBrake());
  }
}

TEST(RaceAIControlTest, ACarAheadHoldsTheDriverBackByItsSpeedAndDistance) {
  // The example: a car 10 m ahead at 5 m/s, a wish of 20 and aggressiveness 0.5 give 16.5 m/s.
  struct Case {
    float Aggressiveness, Gap, Wish;
  } cases[] = {
      {0.5f, 10.0f, 16.5f},  // m = 12.5, then 8/15 of the way back to 20
      {0.0f, 10.0f, 13.0f},  // m = 5 (its speed)
      {1.0f, 10.0f, 20.0f},  // ignores it
      {0.5f, 1.5f, 12.5f},   // within 2 m: m alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "aggressiveness " << c.Aggressiveness << " gap " << c.Gap);
    FloatingRace race;
    race.scene.Config->RaceAIConfig.Aggressiveness = c.Aggressiveness;
    race.Speed(15.0f);
    race.scene.Steps(1);
    // A wall of a car across both side rays, 5 m/s up the route; the nearest hit is at Gap.
    const Vec3 velocity(0, 0, 5);
    const Vec3 leftHit = race.AlongMainRay(0, c.Gap);
    const Vec3 centre(0.0f, leftHit.y, leftHit.z + 1.0f);
    sk::GameObject* ahead =
        race.scene.Box("CarAhead", centre, Vec3(4.0f, 1.5f, 2.0f), aitest::ObstacleLayer, &velocity);
    race.CastNext();
    race.scene.Steps(1);  // cast
    ASSERT_TRUE(race.driver->AheadRB);
    EXPECT_EQ(race.driver->AheadRB.Get(), ahead->GetComponent<sk::Rigidbody>());
    const float gap = race.driver->DistanceToAheadCollider;
    EXPECT_NEAR(gap, c.Gap < 2 ? gap : c.Gap, 0.02f);  // the centre ray sees a near car first
    race.scene.Steps(1);                               // driven with it
    const float v = race.car->CurrentSpeed();
    EXPECT_NEAR(v, 15.0f, 0.01f);
    EXPECT_NEAR(race.driver->Acceleration() - race.driver->BrakeReverse(), c.Wish / v - 1.0f, 2e-3f);
  }
}

TEST(RaceAIControlTest, ObstaclesAheadMoveTheOffsetToTheFreeSide) {
  // Zones: 1.5 m to the left, 2.5 m to the right. The offset moves at 0.2 x 3 m/s past things
  // without a body, faster the nearer a car (a body) is.
  enum Post { None = 0, Left = 1, Right = 2, Centre = 4 };
  struct Case {
    const char* Name;
    int Posts;
    float LeftDistance, RightDistance;
    bool Body;
    float TargetOffset;  // OffsetToTargetPoint
    float Direction;     // +1 to the right, -1 to the left, 0 stays
  } cases[] = {
      {"nothing ahead", None, 0, 0, false, 5, 0},
      {"left ray hits", Left, 5, 0, false, 5, +1},
      {"right ray hits", Right, 0, 5, false, 5, -1},
      {"both, left nearer", Left | Right, 4, 8, false, 5, +1},
      {"both, right nearer", Left | Right, 8, 4, false, 5, -1},
      {"both, left nearer, no target offset", Left | Right, 4, 8, false, 0, -1},
      {"centre ray with the offset at 0", Centre, 0, 0, false, 5, -1},
      {"left ray hits a car", Left, 5, 0, true, 5, +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FloatingRace race(0.0f);  // a zero limit keeps the car standing, and not stuck
    race.scene.Config->AIConfig.OffsetToTargetPoint = c.TargetOffset;
    race.scene.Steps(1);
    const Vec3 still(0.0f);
    if (c.Posts & Left) race.Post("LeftPost", 0, c.LeftDistance, c.Body ? &still : nullptr);
    if (c.Posts & Right) race.Post("RightPost", 1, c.RightDistance);
    if (c.Posts & Centre) race.Post("CentrePost", 2, 3.0f);
    race.CastNext();
    race.scene.Steps(1);   // cast
    race.scene.Steps(25);  // 0.5 s of moving
    float rate = 0.2f * 3.0f;
    if (c.Body) {
      ASSERT_TRUE(race.driver->AheadRB);
      rate = (1.0f - race.driver->DistanceToAheadCollider / 15.0f) * 3.0f;
      EXPECT_GT(rate, 1.5f);
    }
    EXPECT_NEAR(race.driver->CurrentHorizontalOffset(), c.Direction * rate * 0.5f, 1e-4f);
    // The offset is a shift to the right of the route at the target point.
    EXPECT_NEAR(race.driver->HorizontalOffset.x, race.driver->CurrentHorizontalOffset(), 1e-4f);
  }
}

TEST(RaceAIControlTest, TheOffsetStaysOutWhileACarIsAlongsideAndReturnsOnceTheFlankIsClear) {
  FloatingRace race(0.0f, 0.0f, 1.5f, 2.0f);
  race.scene.Steps(1);
  sk::GameObject* post = race.Post("Post", 0, 5.0f);
  race.CastNext();
  race.scene.Seconds(4.0);
  ASSERT_FLOAT_EQ(race.driver->CurrentHorizontalOffset(), 2.0f);  // out to the edge of the right zone, no further

  // A car alongside on the left, then the post goes: nothing ahead, but the left flank is not
  // clear, so the offset stays.
  const sk::Transform& transform = race.car->GetTransform();
  const Vec3 flank = transform.TransformPoint(race.driver->AdditionalHitPoints[0]) + transform.Forward() * 3.0f;
  sk::GameObject* alongside = race.scene.Box("Alongside", flank, Vec3(0.4f, 2.0f, 2.0f));
  race.scene.Seconds(0.7);
  ASSERT_TRUE(race.driver->AdditionalHits[0].HitCollider);
  sk::GameObject::Destroy(post);
  race.scene.Seconds(1.2);
  EXPECT_FALSE(race.driver->MainHits[0].HitCollider);
  EXPECT_FLOAT_EQ(race.driver->CurrentHorizontalOffset(), 2.0f);

  // The flank clears: at the next flank cast (within 0.6 s) the offset starts back at 0.6 m/s.
  sk::GameObject::Destroy(alongside);
  race.scene.Seconds(1.6);
  EXPECT_FALSE(race.driver->AdditionalHits[0].HitCollider);
  const float offset = race.driver->CurrentHorizontalOffset();
  EXPECT_LE(offset, 2.0f - 0.6f * 1.0f + 1e-4f);
  EXPECT_GE(offset, 2.0f - 0.6f * 1.6f - 1e-4f);
  race.scene.Seconds(3.0);
  EXPECT_FLOAT_EQ(race.driver->CurrentHorizontalOffset(), 0.0f);  // back on the route, not past it
}

TEST(RaceAIControlTest, RaysSeeOnlyTheObstacleLayerAndAreCastAtIntervals) {
  FloatingRace race(0.0f);
  race.scene.Steps(1);
  // A post on layer 0 (not in the mask) and one on layer 8 that appears between casts.
  race.scene.Box("Unseen", race.AlongMainRay(1, 5.2f), Vec3(0.4f, 2.0f, 0.4f), 0);
  race.scene.Until([&] { return race.driver->LastMainHitsTime > 0.0f; }, 1.0);
  const float firstCast = race.driver->LastMainHitsTime;
  EXPECT_NEAR(firstCast, 0.4f, 0.021f);  // the first cast waits the interval from the start
  EXPECT_FALSE(race.driver->MainHits[1].HitCollider);
  race.Post("Seen", 1, 5.0f);
  race.scene.Until([&] { return race.driver->LastMainHitsTime > firstCast; }, 1.0);
  EXPECT_NEAR(race.driver->LastMainHitsTime - firstCast, 0.4f, 0.021f);
  ASSERT_TRUE(race.driver->MainHits[1].HitCollider);
  EXPECT_EQ(race.driver->MainHits[1].HitCollider->GetGameObject().Name, "Seen");
  EXPECT_NEAR(race.driver->MainHits[1].Distance, 5.0f, 0.02f);
}

}  // namespace
