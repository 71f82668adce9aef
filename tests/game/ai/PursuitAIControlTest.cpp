#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "AITestSupport.h"
#include "ai/PursuitAIConfigAsset.h"
#include "ai/PursuitAIControl.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"

namespace {

using aitest::AIScene;
using sk::Vec3;

// A chaser (the race car, facing +z at the origin) and its target, a 2 m box with a body, in
// a world without ground or gravity: everything keeps the velocity it is given, and the
// chaser's wheels touch nothing, so it stays where it is while its inputs are read.
struct Chase {
  explicit Chase(const Vec3& targetAt, const Vec3& targetVelocity = Vec3(0.0f)) {
    config = std::make_shared<PursuitAIConfigAsset>();
    car = scene.Car(Vec3(0, 0, 0));
    target = scene.Box("Target", targetAt, Vec3(2, 2, 4), aitest::ObstacleLayer, &targetVelocity);
    driver = scene.Driver<PursuitAIControl>(car, nullptr, config);
    driver->TargetRB = target->GetComponent<sk::Rigidbody>();
  }
  // A wall across the line from the chaser to the target, on layer 0 (in the sight mask).
  void WallAt(float z) { scene.Box("Wall", Vec3(0, 1, z), Vec3(30, 6, 1), 0); }
  float Pedal() const { return driver->Acceleration() - driver->BrakeReverse(); }
  void Waiting() const {
    EXPECT_FALSE(driver->InPursuit);
    EXPECT_TRUE(driver->HandBrake());
    EXPECT_FLOAT_EQ(driver->Acceleration(), 0.0f);
    EXPECT_FLOAT_EQ(driver->BrakeReverse(), 0.0f);
    EXPECT_FLOAT_EQ(driver->Horizontal(), 0.0f);
  }

  AIScene scene{false};
  std::shared_ptr<PursuitAIConfigAsset> config;
  CarController* car = nullptr;
  sk::GameObject* target = nullptr;
  PursuitAIControl* driver = nullptr;
};

TEST(PursuitAIControlTest, TheTargetIsNoticedCloseByWhateverIsBetweenOrBySightAheadEveryFiveSeconds) {
  // Within 30 m it is noticed at once, wall or not. Farther, only by the sight ray, first cast
  // at game time 5 s (LastHitTime starts at 0) and then every 5 s; only a target in front of the
  // chaser and with nothing between counts.
  struct Case {
    const char* Name;
    Vec3 Target;
    float Wall;        // z of a wall, 0 for none
    double NoticedAt;  // game time, -1 never (within 12 s)
  } cases[] = {
      {"25 m behind a wall", Vec3(0, 0.5f, 25), 12, 0.02},
      {"25 m behind the chaser", Vec3(0, 0.5f, -25), 0, 0.02},
      {"100 m ahead in open view", Vec3(0, 0.5f, 100), 0, 5.0},
      {"100 m ahead to the side", Vec3(60, 0.5f, 80), 0, 5.0},
      {"100 m behind", Vec3(0, 0.5f, -100), 0, -1},
      {"100 m ahead behind a wall", Vec3(0, 0.5f, 100), 50, -1},
      {"beyond sight range", Vec3(0, 0.5f, 160), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Chase chase(c.Target);
    if (c.Wall != 0) chase.WallAt(c.Wall);
    int casts = 0;
    float lastCast = 0.0f;
    const double noticed = chase.scene.Until(
        [&] {
          if (chase.driver->LastHitTime != lastCast) {
            ++casts;
            lastCast = chase.driver->LastHitTime;
          }
          if (!chase.driver->InPursuit) chase.Waiting();
          return chase.driver->InPursuit;
        },
        12.0);
    if (c.NoticedAt < 0) {
      EXPECT_LT(noticed, 0.0);
      EXPECT_EQ(casts, 2);  // at 5 s and at 10 s
      EXPECT_NEAR(lastCast, 10.0f, 0.03f);
    } else {
      EXPECT_NEAR(noticed, c.NoticedAt, 0.021);
    }
  }
}

TEST(PursuitAIControlTest, TheChaserAimsAheadOfTheTargetBySecondsOfItsVelocity) {
  // Defaults: 5 + 0.5 = 5.5 s and 11 + 0.6 = 11.6 s of lead. A target 20 m ahead driving right
  // at 10 m/s: the target point 55 m to its right, the turn-prediction point 116 m.
  // (The driver reads the target where the previous physics step left it.)
  Chase chase(Vec3(0, 0.5f, 20), Vec3(10, 0, 0));
  chase.scene.Steps(1);
  ASSERT_TRUE(chase.driver->InPursuit);
  const Vec3 p = chase.target->GetComponent<sk::Rigidbody>()->Position();
  chase.scene.Steps(1);
  EXPECT_NEAR(chase.driver->TargetPoint.x - p.x, 55.0f, 1e-3f);
  EXPECT_NEAR(chase.driver->TargetPoint.z - p.z, 0.0f, 1e-3f);
  EXPECT_NEAR(chase.driver->TurnPredictionPoint.x - p.x, 116.0f, 1e-3f);
  EXPECT_FALSE(chase.driver->HandBrake());
  // The point lies ahead and well right: full right lock, and it sets off at full throttle.
  EXPECT_FLOAT_EQ(chase.driver->Horizontal(), 1.0f);
  EXPECT_FLOAT_EQ(chase.Pedal(), 1.0f);

  // A standing target gives both points at its position.
  Chase standing(Vec3(3, 0.5f, 20));
  standing.scene.Steps(2);
  const Vec3 q = standing.target->GetComponent<sk::Rigidbody>()->Position();
  EXPECT_NEAR(sk::VecMath::Distance(standing.driver->TargetPoint, q), 0.0f, 1e-4f);
  EXPECT_NEAR(sk::VecMath::Distance(standing.driver->TurnPredictionPoint, q), 0.0f, 1e-4f);
}

TEST(PursuitAIControlTest, WithTheTargetPointBehindItTheChaserSlowsToMinSpeedWhileItTurnsBack) {
  // The chaser has overshot: it runs up +z at v while the standing target is 20 m behind it and
  // a little to the left. The wish is MinSpeed 6 (the point is behind), the pedal 6 / v − 1,
  // the steering full left lock towards it. Ahead instead, the wish would be the bend's own.
  struct Case {
    float Speed;
    float TargetZ;
    float Pedal;
  } cases[] = {
      {20, -20, 6.0f / 20 - 1},
      {10, -20, 6.0f / 10 - 1},
      {4, -20, 6.0f / 4 - 1},    // below MinSpeed it speeds up a little to make the turn
      {20, 20, 80.0f / 20 - 1},  // ahead and straight: MaxSpeed 80 (clamped to full throttle)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Speed << " m/s, target at z " << c.TargetZ);
    Chase chase(Vec3(-2, 0.5f, c.TargetZ));
    chase.scene.Steps(1);
    ASSERT_TRUE(chase.driver->InPursuit);
    chase.car->RB()->SetVelocity(Vec3(0, 0, c.Speed));
    chase.scene.Steps(1);
    EXPECT_NEAR(chase.Pedal(), std::clamp(c.Pedal, -1.0f, 1.0f), 1e-3f);
    if (c.TargetZ < 0) {
      EXPECT_FLOAT_EQ(chase.driver->Horizontal(), -1.0f);
    }
  }
}

TEST(PursuitAIControlTest, OnceTheChaseHasBegunItNeverEnds) {
  Chase chase(Vec3(0, 0.5f, 20));
  chase.scene.Steps(1);
  ASSERT_TRUE(chase.driver->InPursuit);
  // The target goes far away behind the chaser, beyond a wall and out of sight range.
  chase.target->GetTransform().SetPosition(Vec3(0, 0.5f, -400));
  chase.WallAt(-10);
  chase.scene.Seconds(11.0);
  EXPECT_TRUE(chase.driver->InPursuit);
  EXPECT_FALSE(chase.driver->HandBrake());
}

TEST(PursuitAIControlTest, WithoutATargetTheChaserReportsItAndStaysOff) {
  AIScene scene(false);
  CarController* car = scene.Car(Vec3(0, 0, 0), 0, "Chaser");
  auto* driver = scene.Driver<PursuitAIControl>(car, nullptr, std::make_shared<PursuitAIConfigAsset>());
  sk::LogCapture capture;
  scene.Steps(3);
  EXPECT_FALSE(driver->Enabled());
  EXPECT_TRUE(capture.Contains("[Chaser] PursuitAIControl without TargetRB"));
  EXPECT_TRUE(driver->HandBrake());
  EXPECT_FLOAT_EQ(driver->Acceleration(), 0.0f);
}

TEST(PursuitAIControlTest, ChasingSettingsComeFromAPursuitAssetOrAreTheDefaultsAndAreReadFromAFile) {
  // Defaults without a pursuit asset (a plain asset: no message; no asset: the base's error).
  for (bool plainAsset : {true, false}) {
    SCOPED_TRACE(plainAsset);
    Chase chase(Vec3(0, 0.5f, 100));
    chase.driver->AIConfigAsset = plainAsset ? sk::AssetRef<BaseAIConfigAsset>(std::make_shared<BaseAIConfigAsset>())
                                             : sk::AssetRef<BaseAIConfigAsset>();
    sk::LogCapture capture;
    chase.scene.Steps(1);
    EXPECT_EQ(capture.Errors().size(), plainAsset ? 0u : 1u);
    if (!plainAsset) {
      EXPECT_TRUE(capture.Contains("AIConfig not found"));
    }
    EXPECT_TRUE(chase.driver->Enabled());
    EXPECT_EQ(chase.driver->PursuitAIConfig->ObstacleHitMask, 179457);
    EXPECT_FLOAT_EQ(chase.driver->VisibilityAreaIgnoreObstacleSqr, 900.0f);
    const sk::Vec3 size = chase.car->Bounds().Size();
    EXPECT_NEAR(chase.driver->StartHitPointDistance, std::max({size.x, size.y, size.z}) * 0.5f + 0.1f, 1e-5f);
  }
  {
    Chase chase(Vec3(0, 0.5f, 100));
    chase.config->PursuitAIConfig.VisibilityAreaIgnoreObstacle = 120.0f;
    chase.scene.Steps(1);
    EXPECT_EQ(chase.driver->PursuitAIConfig.get(), &chase.config->PursuitAIConfig);  // shared, not copied
    EXPECT_TRUE(chase.driver->InPursuit);                                            // 100 m is close enough now
  }

  AIScene scene(false);
  sk::GameObject* object = sk::SceneLoader::Instantiate(sk::Json::parse(R"({
    "name": "Holder", "components": [{"type": "PursuitAIControl", "ChasePlayer": true,
      "AIConfigAsset": {"type": "PursuitAIConfigAsset", "AIConfig": {"MinSpeed": 9},
      "PursuitAIConfig": {"VisibilityArea": 90, "HitDellayTime": 2}}}]})"),
                                                        "test");
  ASSERT_NE(object, nullptr);
  auto* driver = object->GetComponent<PursuitAIControl>();
  EXPECT_TRUE(driver->ChasePlayer);
  auto* read = dynamic_cast<PursuitAIConfigAsset*>(driver->AIConfigAsset.Get());
  ASSERT_NE(read, nullptr);
  EXPECT_FLOAT_EQ(read->AIConfig.MinSpeed, 9.0f);
  EXPECT_FLOAT_EQ(read->PursuitAIConfig.VisibilityArea, 90.0f);
  EXPECT_FLOAT_EQ(read->PursuitAIConfig.HitDellayTime, 2.0f);
}

}  // namespace
