// The vehicle test scene: the test car on a painted terrain with a GroundDetection, loaded from
// its file as the game loads it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "vehicle/GroundDetection.h"
#include "vehicle/TerrainGroundEntity.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace {

// The vehicle and terrain pointers are borrowed from the loaded scene: the fixture looks them up
// once in SetUp and never deletes them.
class VehicleSceneTest : public ::testing::Test {
 protected:
  // The resources are cleared first so that assets left by an earlier test do not stand in for the
  // ones loaded here. Physics is added before the scene loads because the load creates its bodies
  // and wheels. A failed ASSERT in SetUp keeps the test body from running, so the tests use both
  // pointers unchecked.
  void SetUp() override {
    sk::Resources::Clear();
    engine.AddModule<sk::PhysicsWorld>();
    auto& scenes = engine.AddModule<sk::SceneManager>();
    ASSERT_TRUE(scenes.LoadBuildList());
    const int index = scenes.IndexOf("vehicle_test");
    ASSERT_GE(index, 0);
    ASSERT_TRUE(scenes.LoadSceneNow(index)) << scenes.LastError();
    vehicle = sk::GameObject::FindObjectOfType<VehicleController>();
    ASSERT_NE(vehicle, nullptr);
    terrain = sk::GameObject::FindObjectOfType<TerrainGroundEntity>();
    ASSERT_NE(terrain, nullptr);
  }
  void TearDown() override { sk::Resources::Clear(); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02);
  }
  // Returns a copy of the caption, so a value taken before a step can be compared with one taken
  // after it. A wheel with no surface reads as "none".
  std::string Surface(const Wheel& wheel) const {
    return wheel.CurrentGroundConfig() ? wheel.CurrentGroundConfig()->Caption : "none";
  }

  // Declared before the engine, so it is already capturing while the modules are added and the
  // scene loads.
  sk::LogCapture capture;
  sk::Engine engine;
  VehicleController* vehicle = nullptr;
  TerrainGroundEntity* terrain = nullptr;
};

TEST_F(VehicleSceneTest, TheCarSettlesOnTheRoadOfThePaintedTerrain) {
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  EXPECT_TRUE(GroundDetection::Instance);
  EXPECT_FALSE(capture.Contains("GroundDetection has been created")) << "the scene brings its own";
  // Fatal, because the end of the test indexes Wheels[0].
  ASSERT_EQ(vehicle->Wheels.size(), 4u);
  EXPECT_EQ(vehicle->VehicleName, "TestCar");
  EXPECT_FLOAT_EQ(vehicle->Size(), 4.0f);
  EXPECT_EQ(terrain->DominateTextures.size(), 64u);
  EXPECT_FLOAT_EQ(terrain->StepX, 7.5f);
  EXPECT_EQ(terrain->GroundConfigsDictionary.size(), 2u);

  // 100 frames of 0.02 s give the car 2 s to settle.
  Steps(100);
  EXPECT_LT(vehicle->CurrentSpeed(), 0.01f) << "m/s";
  for (const sk::Ref<Wheel>& wheel : vehicle->Wheels) {
    ASSERT_TRUE(wheel);
    EXPECT_TRUE(wheel->IsGrounded());
    EXPECT_EQ(Surface(*wheel), "Asphalt");
    EXPECT_FLOAT_EQ(wheel->PhysicsWheel->ForwardFriction.Stiffness, 1.0f);
  }
  // The road's surface and the scene's default are the one shared asset.
  EXPECT_EQ(vehicle->Wheels[0]->CurrentGroundConfig(), GroundDetection::GetDefaultGroundConfig());
}

TEST_F(VehicleSceneTest, TurningOffTheRoadOntoTheVergeTakesTheGrassGrip) {
  // Quantity: each wheel's friction stiffness while the car drives a right-hand circle of
  // about 8 m radius from the road (x within ±7.5 m) onto the grass beside it.
  Steps(50);
  std::set<std::string> seen[4];
  // Counted per wheel, since the wheels cross the edge of the road at different steps.
  int transitions[4] = {}, rewrites[4] = {};
  for (int step = 0; step < 300; ++step) {
    std::string before[4];
    float stiffness[4];
    for (int i = 0; i < 4; ++i) {
      Wheel& wheel = *vehicle->Wheels[i];
      // The commands go to all four wheels and are repeated every step; each wheel scales them by
      // its own drive and steer settings.
      wheel.SetMotorTorque(250.0f);
      wheel.SetSteerAngle(20.0f);
      before[i] = Surface(wheel);
      stiffness[i] = wheel.PhysicsWheel->SidewaysFriction.Stiffness;
    }
    Steps(1);
    for (int i = 0; i < 4; ++i) {
      Wheel& wheel = *vehicle->Wheels[i];
      seen[i].insert(Surface(wheel));
      transitions[i] += Surface(wheel) != before[i];
      rewrites[i] += wheel.PhysicsWheel->SidewaysFriction.Stiffness != stiffness[i];
      // Whatever is not grass, including no surface, is expected to keep the full grip of 1.0.
      const float expected = Surface(wheel) == "Grass" ? 0.6f : 1.0f;
      EXPECT_FLOAT_EQ(wheel.PhysicsWheel->ForwardFriction.Stiffness, expected) << "wheel " << i << " step " << step;
    }
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(seen[i].count("Grass")) << "wheel " << i;
    EXPECT_GE(transitions[i], 1);
    // The two surfaces differ in stiffness (1.0 and 0.6), so a change of surface must show as a
    // changed number, and a number that changes without one breaks the equality.
    EXPECT_EQ(rewrites[i], transitions[i]) << "wheel " << i << ": one rewrite per change of surface";
  }
  EXPECT_TRUE(vehicle->VehicleIsGrounded());
}

}  // namespace
