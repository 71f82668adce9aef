// The game's scene order: build index 0 is the garage, 1 to 10 are levels (each loads on its
// own, with a level controller and the player's car), and every test scene comes after 10.
#include <gtest/gtest.h>

#include <string>

#include "core/GameController.h"
#include "engine/ads/AdNetwork.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Store.h"
#include "vehicle/CarController.h"

namespace {

TEST(SceneOrder, TheGarageComesFirstThenTenLevelsThenTheTestScenes) {
  sk::Store::Default().Open(":memory:");
  sk::Resources::Clear();
  sk::LogCapture capture;
  sk::Engine engine;
  engine.AddModule<sk::Input>();
  engine.AddModule<sk::PhysicsWorld>();
  engine.AddModule<sk::AdNetwork>();
  auto& scenes = engine.AddModule<sk::SceneManager>();
  ASSERT_TRUE(scenes.LoadBuildList());
  ASSERT_GT(scenes.SceneCount(), 11);
  EXPECT_EQ(scenes.BuildList()[0].Name, "garage");
  for (int index = 1; index <= 10; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(scenes.BuildList()[index].Name, "level_" + std::to_string(index));
    ASSERT_TRUE(scenes.LoadSceneNow(index)) << scenes.LastError();
    engine.Frame(0.02);
    ASSERT_TRUE(GameController::Instance);
    ASSERT_NE(GameController::Instance->PlayerCar1(), nullptr);
    EXPECT_EQ(GameController::Instance->PlayerCar1()->GetGameObject().Name, "Car_0");
  }
  for (const char* test : {"empty_test", "render_test", "vehicle_test", "test_track"})
    EXPECT_GT(scenes.IndexOf(test), 10) << test;
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  sk::Store::Default().Open(":memory:");
}

}  // namespace
