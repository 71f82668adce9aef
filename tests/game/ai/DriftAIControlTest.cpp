#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "AITestSupport.h"
#include "ai/DriftAIConfigAsset.h"
#include "ai/DriftAIControl.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"

namespace {

using aitest::AIScene;
using aitest::Line;
using aitest::WaypointSpec;
using sk::Vec3;

// One race car with a drifting driver in a world without ground or gravity, where a car keeps
// the velocity it is given: the driver's first steps can be read off exactly. The route runs
// straight up the z axis through the car, so both look-ahead points, and their midpoint, lie
// `bearing` degrees off the car's nose when the car is turned the other way by as much.
struct FloatingDrift {
  explicit FloatingDrift(float speedLimit = 100.0f, float bearing = 0.0f, bool looped = false) {
    config = std::make_shared<DriftAIConfigAsset>();
    path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 400), 10, WaypointSpec{{}, 2, 2, speedLimit}), looped);
    car = scene.Car(Vec3(0, 0, 50), -bearing);
    driver = scene.Driver<DriftAIControl>(car, path, config);
  }
  // Gives the car a speed along its own nose.
  void Speed(float v) { car->RB()->SetVelocity(car->GetTransform().Forward() * v); }
  float Pedal() const { return driver->Acceleration() - driver->BrakeReverse(); }

  AIScene scene{false};
  std::shared_ptr<DriftAIConfigAsset> config;
  AIPath* path = nullptr;
  CarController* car = nullptr;
  DriftAIControl* driver = nullptr;
};

TEST(DriftAIControlTest, TheBendSetsTheWishAndASharpBendTradesTheFootBrakeForTheHandBrake) {
  // Default speeds 6 … 80 and look angle 30: the wish is 6 + |1 − a/30| × 74, the pedal
  // f = min(wish, limit) / v − 1. Beyond 15 degrees (sharp) the pedal is only 0 … 1 and the hand
  // brake is pulled when f < −0.2; below it the pedal runs −1 … 1 and the hand brake is off.
  struct Case {
    float Bearing, Speed, Limit;
    float Pedal;
    bool HandBrake;
  } cases[] = {
      {0, 60, 100, 80.0f / 60 - 1, false},                 // straight: MaxSpeed 80
      {0, 100, 100, 80.0f / 100 - 1, false},               // too fast on a straight: foot brake
      {0, 60, 20, 20.0f / 60 - 1, false},                  // the path's limit caps the wish
      {10, 80, 100, (6 + 74 * 2.0f / 3) / 80 - 1, false},  // 10 degrees: wish 55.3, brake
      {10, 200, 100, -0.72333f, false},                    // braking harder, still the foot brake
      {20, 40, 100, 0, true},                  // sharp: wish 30.67 is 23 % below 40 m/s: hand brake, no pedal
      {-20, 40, 100, 0, true},                 // the same bend to the left
      {20, 35, 100, 0, false},                 // only 12 % too fast: no pedal, no hand brake
      {20, 20, 100, 30.667f / 20 - 1, false},  // too slow in the bend: throttle
      {20, 40, 20, 0, true},                   // the limit makes it 50 % too fast
      {0, 0, 100, 1, false},                   // standing: full throttle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bearing " << c.Bearing << " speed " << c.Speed << " limit " << c.Limit);
    FloatingDrift drift(c.Limit, c.Bearing);
    drift.Speed(c.Speed);
    drift.scene.Steps(1);
    EXPECT_NEAR(drift.driver->ProgressDistance, 50.0f, 1e-4f);
    EXPECT_NEAR(drift.Pedal(), std::clamp(c.Pedal, -1.0f, 1.0f), 2e-4f);
    EXPECT_EQ(drift.driver->HandBrake(), c.HandBrake);
    // It steers at the midpoint: bearing / 27 degrees of full lock × gain 2, clamped.
    EXPECT_NEAR(drift.driver->Horizontal(), std::clamp(c.Bearing / 27.0f * 2.0f, -1.0f, 1.0f), 1e-3f);
    const Vec3 mid = drift.driver->TargetPointResult();
    EXPECT_NEAR(mid.z, (drift.driver->TargetPoint().Position.z + drift.driver->TurnPredictionPoint().Position.z) / 2,
                1e-3f);
    // Points 5 + 0.5 v and 11 + 0.6 v ahead of the progress.
    EXPECT_NEAR(drift.driver->TargetPoint().Position.z, std::min(400.0f, 50 + 5 + 0.5f * c.Speed), 1e-2f);
  }
}

TEST(DriftAIControlTest, ACarAheadOnTheRayBetweenHeadingAndTravelHoldsTheDriverBack) {
  // The example: a car 7.5 m ahead at 10 m/s and a wish of 30 (MaxSpeed 30, straight ahead)
  // give lerp(10, 30, 7.5 / 15) = 20 m/s; at 25 m/s the pedal is 20 / 25 − 1 = −0.2.
  FloatingDrift drift;
  drift.config->AIConfig.MaxSpeed = 30.0f;
  drift.Speed(25.0f);
  drift.scene.Steps(1);
  EXPECT_NEAR(drift.Pedal(), 30.0f / 25 - 1, 1e-4f);  // nothing seen yet

  // The ray leaves 0.5 m up, StartPointDistance along the mean of heading and travel (here both
  // the nose), and meets the near face of a body moving at 10 m/s 7.5 m further on.
  const float start = drift.driver->StartPointDistance;
  const sk::Vec3 size = drift.car->Bounds().Size();
  EXPECT_NEAR(start, std::max({size.x, size.y, size.z}) * 0.5f + 0.5f, 1e-5f);
  const Vec3 origin = drift.car->GetTransform().TransformPoint(Vec3(0, 0.5f, 0)) + Vec3(0, 0, start);
  const Vec3 velocity(0, 0, 10);
  drift.scene.Box("Ahead", origin + Vec3(0, 0, 7.5f + 0.5f), Vec3(2, 1.5f, 1), aitest::ObstacleLayer, &velocity);
  drift.Speed(25.0f);
  drift.driver->LastMainHitTime = -1.0f;  // cast in the next step
  drift.scene.Steps(1);
  EXPECT_NEAR(drift.driver->DistanceToAheadRB, 7.5f, 0.05f);
  ASSERT_TRUE(drift.driver->AheadRB);
  drift.Speed(25.0f);
  drift.scene.Steps(1);
  EXPECT_NEAR(drift.Pedal(), 20.0f / 25 - 1, 0.01f);
}

TEST(DriftAIControlTest, TheRayLeansTowardsTheDirectionOfTravel) {
  // The car points up the route but slides at 45 degrees to its right: the ray runs between
  // the two, 22.5 degrees right of the nose. A post there is seen; one dead ahead is not.
  for (bool onTheMean : {true, false}) {
    SCOPED_TRACE(onTheMean);
    FloatingDrift drift;
    const Vec3 travel = sk::VecMath::Normalize(Vec3(1, 0, 1));
    drift.car->RB()->SetVelocity(travel * 20.0f);
    const Vec3 d = (Vec3(0, 0, 1) + travel) * 0.5f;
    const Vec3 origin =
        drift.car->GetTransform().TransformPoint(Vec3(0, 0.5f, 0)) + d * drift.driver->StartPointDistance;
    const Vec3 where = onTheMean ? origin + sk::VecMath::Normalize(d) * 6.0f : origin + Vec3(0, 0, 6.0f);
    drift.scene.Box("Post", where, Vec3(0.4f, 2, 0.4f));
    drift.driver->LastMainHitTime = -1.0f;
    drift.scene.Steps(1);
    EXPECT_EQ(static_cast<bool>(drift.driver->MainHit.HitCollider), onTheMean);
    // A static post has no body: seen, but nothing to slow for.
    EXPECT_FALSE(drift.driver->AheadRB);
  }
}

TEST(DriftAIControlTest, AtTheEndOfAnOpenPathTheCarHoldsTheHandBrakeWithNoPedalOrSteering) {
  FloatingDrift drift(100.0f, 20.0f);
  drift.car->GetTransform().SetPosition(Vec3(0, 0, 405));
  drift.Speed(10.0f);
  drift.scene.Steps(3);
  EXPECT_TRUE(drift.driver->Finished());
  EXPECT_TRUE(drift.driver->HandBrake());
  EXPECT_FLOAT_EQ(drift.driver->Acceleration(), 0.0f);
  EXPECT_FLOAT_EQ(drift.driver->BrakeReverse(), 0.0f);
  EXPECT_FLOAT_EQ(drift.driver->Horizontal(), 0.0f);
}

TEST(DriftAIControlTest, AStuckDrifterReversesAtFullPedalWhateverItPressedBefore) {
  // Crawling at 0.5 m/s with a limit of 0.6 the pedal is 0.2: enough to count as stuck. The
  // race driver would reverse at 0.2; the drifter reverses at full pedal, steering mirrored.
  FloatingDrift drift(0.6f, 10.0f);
  float steering = 0.0f;
  bool reversed = false;
  for (int step = 0; step < 3 * 50 && !reversed; ++step) {
    drift.Speed(0.5f);
    drift.scene.Steps(1);
    if (!drift.driver->Reverse) {
      EXPECT_NEAR(drift.Pedal(), 0.2f, 1e-3f);
      steering = drift.driver->Horizontal();
    } else {
      reversed = true;
    }
  }
  ASSERT_TRUE(reversed);
  EXPECT_GT(steering, 0.5f);
  EXPECT_FLOAT_EQ(drift.driver->BrakeReverse(), 1.0f);
  EXPECT_FLOAT_EQ(drift.driver->Acceleration(), 0.0f);
  EXPECT_NEAR(drift.driver->Horizontal(), -steering, 0.01f);  // the bearing of this step, mirrored
  // The first time it is stuck it reverses, not resets: it had never reversed.
  EXPECT_EQ(drift.driver->Resets, 0);
  EXPECT_EQ(drift.driver->LastReverceTime, BaseAIControl::NeverReversed);
}

TEST(DriftAIControlTest, DriftSettingsComeFromADriftAssetOrAreTheDefaultsAndAreReadFromAFile) {
  AIScene scene(false);
  AIPath* path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 100), 10), false);
  auto asset = std::make_shared<DriftAIConfigAsset>();
  asset->DriftAIConfig.ObstacleHitDistance = 22.0f;
  auto* fromDrift = scene.Driver<DriftAIControl>(scene.Car(Vec3(0, 0, 10), 0, "A"), path, asset);
  auto* fromBase =
      scene.Driver<DriftAIControl>(scene.Car(Vec3(5, 0, 10), 0, "B"), path, std::make_shared<BaseAIConfigAsset>());
  sk::LogCapture capture;
  scene.Steps(1);
  EXPECT_TRUE(capture.Errors().empty());
  EXPECT_EQ(fromDrift->DriftAIConfig.get(), &asset->DriftAIConfig);  // shared, not copied
  EXPECT_FLOAT_EQ(fromBase->DriftAIConfig->ObstacleHitDistance, 15.0f);
  EXPECT_FLOAT_EQ(fromBase->DriftAIConfig->HitDellayTime, 0.5f);
  EXPECT_EQ(fromBase->DriftAIConfig->ObstacleHitMask, 256);

  sk::GameObject* object = sk::SceneLoader::Instantiate(sk::Json::parse(R"({
    "name": "Holder", "components": [{"type": "DriftAIControl", "AIConfigAsset": {"type": "DriftAIConfigAsset",
      "AIConfig": {"MaxSpeed": 40}, "DriftAIConfig": {"HitPointHeight": 0.8, "HitDellayTime": 0.25}}}]})"),
                                                        "test");
  ASSERT_NE(object, nullptr);
  auto* read = dynamic_cast<DriftAIConfigAsset*>(object->GetComponent<DriftAIControl>()->AIConfigAsset.Get());
  ASSERT_NE(read, nullptr);
  EXPECT_FLOAT_EQ(read->AIConfig.MaxSpeed, 40.0f);
  EXPECT_FLOAT_EQ(read->DriftAIConfig.HitPointHeight, 0.8f);
  EXPECT_FLOAT_EQ(read->DriftAIConfig.HitDellayTime, 0.25f);
}

}  // namespace
