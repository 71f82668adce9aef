// What the debug drawing shows of a small scene: a race car driven by its AI on a straight,
// a wall ahead of it, a crate resting on the ground and a trigger volume. Lines are told apart
// by their colours, which the legend of the drawing fixes.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/RaceAIControl.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/DebugDraw.h"
#include "tests/game/ai/AITestSupport.h"

namespace {

using aitest::AIScene;
using aitest::Line;
using sk::Color;
using sk::DebugLine;
using sk::PhysicsDebugDraw;
using sk::Vec3;

std::vector<DebugLine> OfColor(const sk::DebugLines& lines, const Color& color) {
  std::vector<DebugLine> found;
  for (const DebugLine& line : lines.Lines())
    if (line.LineColor == color) found.push_back(line);
  return found;
}

bool Near(const Vec3& a, const Vec3& b, float within = 1e-3f) { return glm::length(a - b) < within; }

struct DrawnScene {
  AIScene scene;
  sk::DebugDraw& draw = scene.engine.AddModule<sk::DebugDraw>();
  CarController* car = nullptr;
  RaceAIControl* driver = nullptr;

  DrawnScene() {
    draw.AddOwnedSource(std::make_unique<PhysicsDebugDraw>(scene.world));
    AIPath* path = scene.Path(Line(Vec3(0, 0, 0), Vec3(0, 0, 300), 10), false);
    car = scene.Car(Vec3(0, 0.1f, 5));
    driver = scene.Driver<RaceAIControl>(car, path, scene.Config);
    scene.Box("Wall", Vec3(0, 1, 18), Vec3(6, 2, 1));  // in the rays' reach ahead
    sk::GameObject* crate = scene.Box("Crate", Vec3(10, 0.5f, 10), Vec3(1, 1, 1));
    crate->AddComponent<sk::Rigidbody>()->SetMass(50.0f);
    scene.Box("Gate", Vec3(-10, 1, 10), Vec3(2, 2, 2))->GetComponent<sk::BoxCollider>()->SetIsTrigger(true);
    scene.Seconds(1.0);
  }
};

TEST(AIDebugDrawTest, TheDrawingHoldsCollidersWheelRaysContactsAndTheDriversTargetAndRays) {
  DrawnScene s;
  const sk::DebugLines& lines = s.draw.Collect();

  // Colliders: the ground, wall and (asleep or not) crate, the car's body, the trigger.
  EXPECT_GE(OfColor(lines, PhysicsDebugDraw::StaticColor).size(), 24u);  // two boxes of 12 edges
  EXPECT_GE(
      OfColor(lines, PhysicsDebugDraw::DynamicColor).size() + OfColor(lines, PhysicsDebugDraw::SleepingColor).size(),
      12u);
  EXPECT_EQ(OfColor(lines, PhysicsDebugDraw::TriggerColor).size(), 12u);

  // Each grounded wheel: a ray from its mount straight down to its ground point.
  const auto rays = OfColor(lines, PhysicsDebugDraw::WheelRayColor);
  const auto wheels = s.car->GetGameObject().GetComponentsInChildren<sk::PhysicsWheel>();
  ASSERT_EQ(wheels.size(), 4u);
  for (sk::PhysicsWheel* wheel : wheels) {
    sk::WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit)) << wheel->GetGameObject().Name;
    const Vec3 mount = wheel->GetTransform().TransformPoint(wheel->Center);
    EXPECT_TRUE(std::any_of(rays.begin(), rays.end(), [&](const DebugLine& l) {
      return Near(l.From, mount) && Near(l.To, hit.Point);
    })) << wheel->GetGameObject().Name;
  }

  // The crate stands on the ground: its contacts are drawn at floor level.
  const auto contacts = OfColor(lines, PhysicsDebugDraw::ContactColor);
  ASSERT_FALSE(contacts.empty());
  EXPECT_TRUE(std::any_of(contacts.begin(), contacts.end(), [](const DebugLine& l) {
    return std::abs(l.From.y) < 0.05f && std::abs(l.From.x - 10.0f) < 0.8f;
  }));

  // The driver: a line from the car to its target point ahead on the route, and its sight rays,
  // the ones straight ahead stopping at the wall.
  const auto aim = OfColor(lines, BaseAIControl::AimColor);
  ASSERT_FALSE(aim.empty());
  EXPECT_TRUE(Near(aim.front().From, s.car->GetTransform().Position()));
  EXPECT_GT(aim.front().To.z, s.car->GetTransform().Position().z + 2.0f);
  const auto seen = OfColor(lines, BaseAIControl::SightHitColor);
  EXPECT_TRUE(
      std::any_of(seen.begin(), seen.end(), [](const DebugLine& l) { return std::abs(l.To.z - 17.5f) < 0.1f; }));
}

TEST(AIDebugDrawTest, TheRendererAsksForLinesOnlyWhileTheDrawingIsOn) {
  DrawnScene s;
  auto& render = s.scene.engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>());
  sk::GameObject::Create("Eye")->AddComponent<sk::Camera>();  // the lines go with a camera's view
  s.scene.Steps(1);
  EXPECT_EQ(render.Device().Stats().DebugLines, 0);
  EXPECT_EQ(s.draw.Lines().Count(), 0u);

  s.draw.SetEnabled(true);
  s.scene.Steps(1);
  EXPECT_GT(render.Device().Stats().DebugLines, 100);
  EXPECT_EQ(static_cast<size_t>(render.Device().Stats().DebugLines), s.draw.Lines().Count());
}

}  // namespace
