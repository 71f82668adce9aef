// The race record's slides: a car on a path driver whose velocity is set by the test (no ground,
// no gravity, so it keeps it), read back from the RaceMonitor.
#include <gtest/gtest.h>

#include <cmath>

#include "AITestSupport.h"
#include "ai/RaceAIControl.h"
#include "game/RaceMonitor.h"

namespace {

using aitest::AIScene;
using aitest::Line;
using sk::Vec3;

TEST(RaceMonitorDriftTest, ASlideIsCountedFromTenDegreesAtSpeedWithItsPeakAndWhereOnThePathItPeaked) {
  AIScene scene(false);
  AIPath* path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 400), 10), true);
  CarController* car = scene.Car(Vec3(0, 0, 50));
  auto* driver = scene.Driver<RaceAIControl>(car, path, scene.Config);
  auto* monitor = sk::GameObject::Create("Monitor")->AddComponent<RaceMonitor>();
  sk::Rigidbody* body = car->RB();
  // The car keeps pointing up the path; only the direction of its travel turns.
  auto travel = [&](float degrees, float speed, double seconds) {
    const float rad = degrees * 3.14159265f / 180.0f;
    for (int i = 0; i < static_cast<int>(std::lround(seconds / AIScene::Step)); ++i) {
      car->GetTransform().SetRotation(sk::VecMath::Identity);
      body->SetAngularVelocity(Vec3(0.0f));
      body->SetVelocity(Vec3(std::sin(rad), 0.0f, std::cos(rad)) * speed);
      scene.Steps(1);
    }
  };
  travel(0, 20, 0.5);   // straight: no slide
  travel(8, 20, 0.5);   // 8 degrees: not yet a slide
  travel(25, 20, 0.5);  // a slide to the right, rising to 35 degrees
  travel(35, 20, 0.5);
  travel(0, 20, 0.5);    // straight again: the slide is over
  travel(-30, 20, 0.5);  // a second slide, to the left
  travel(-30, 3, 0.5);   // slower than 5 m/s: over, however wide the angle

  const RaceMonitor::Record* record = monitor->Find(*driver);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->Drifts.size(), 2u);
  EXPECT_NEAR(record->Drifts[0].PeakAngle, 35.0f, 0.1f);
  EXPECT_NEAR(record->Drifts[0].Seconds, 1.0f, 0.05f);
  EXPECT_NEAR(record->Drifts[1].PeakAngle, 30.0f, 0.1f);
  EXPECT_NEAR(record->Drifts[1].Seconds, 0.5f, 0.05f);
  EXPECT_NEAR(record->TopDriftAngle, 35.0f, 0.1f);
  // The first slide peaked the moment it turned to 35 degrees (a later equal angle is no new
  // peak), 1.5 s into the run: where the driver's progress was then, 0.5 s each at 20 m/s along
  // the path straight, at 8 and at 25 degrees on from the start at 50 m.
  const float expected =
      50.0f + 20.0f * 0.5f * (1.0f + std::cos(8.0f * 3.14159265f / 180.0f) + std::cos(25.0f * 3.14159265f / 180.0f));
  EXPECT_NEAR(record->Drifts[0].Progress, expected, 1.5f);
  EXPECT_FALSE(record->InDrift);
}

}  // namespace
