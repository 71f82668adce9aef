// The game controller of the test track, loaded from its file as the game loads it: the saved
// car is driven from the tagged start with the game's own rig, and the level reloads from the
// keyboard and from the touch panel.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/GameController.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Store.h"
#include "game/PlayerData.h"
#include "input/MobileUI.h"
#include "vehicle/CarController.h"

namespace {

constexpr double Step = 0.02;

class GameControllerSceneTest : public ::testing::Test {
 protected:
  GameControllerSceneTest() {
    sk::Store::Default().Open(":memory:");
    sk::Resources::Clear();
  }
  ~GameControllerSceneTest() override {
    sk::Store::Default().Open(":memory:");
    sk::Resources::Clear();
  }
  // Loads the test track and runs its first frame (the level start).
  GameController* LoadTrack() {
    EXPECT_TRUE(scenes.LoadBuildList());
    track = scenes.IndexOf("test_track");
    EXPECT_GE(track, 0);
    EXPECT_TRUE(scenes.LoadSceneNow(track)) << scenes.LastError();
    engine.Frame(Step);
    return GameController::Instance.Get();
  }

  sk::LogCapture capture;
  sk::Engine engine;
  sk::Input& input = engine.AddModule<sk::Input>();
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::SceneManager& scenes = engine.AddModule<sk::SceneManager>();
  int track = -1;
};

class TrackCarTest : public GameControllerSceneTest, public ::testing::WithParamInterface<std::optional<int>> {};

TEST_P(TrackCarTest, TheSavedCarIsDrivenFromTheStartAndTheOtherIsSwitchedOff) {
  const std::optional<int> saved = GetParam();
  if (saved) PlayerData::SetCurrentCar(*saved);
  GameController* controller = LoadTrack();
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();

  const int driven = saved.value_or(0);
  const std::string name = "Car_" + std::to_string(driven);
  const std::string other = driven == 0 ? "Car_1" : "Car_0";
  ASSERT_NE(controller->PlayerCar1(), nullptr);
  EXPECT_EQ(controller->PlayerCar1()->GetGameObject().Name, name);
  // The authored cars, one per vehicle index: the four cars and the motorbike; all but the
  // driven one switched off.
  ASSERT_EQ(controller->AllCars.size(), 5u);
  EXPECT_EQ(controller->AllCars[driven].Get(), controller->PlayerCar1());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(controller->AllCars[i]->GetGameObject().Name, "Car_" + std::to_string(i));
    EXPECT_EQ(controller->AllCars[i]->GetGameObject().ActiveSelf(), i == driven) << i;
  }
  EXPECT_EQ(sk::GameObject::Find(other), nullptr) << "a switched-off car is not found by name";
  // The names the level logic looks for: the rig after the car, its in-play panel below it.
  sk::GameObject* rig = sk::GameObject::Find("PlayerController_" + name);
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig, &controller->Player1()->GetGameObject());
  EXPECT_NE(sk::GameObject::Find("PlayerController_" + name + "/GamePanelUI"), nullptr);
  EXPECT_NE(sk::GameObject::Find("PlayerController_" + name + "/CameraRig"), nullptr);

  ASSERT_EQ(controller->StartPositions.size(), 1u);
  EXPECT_EQ(controller->StartPositions[0]->Name, "Respawn");
  // The driven car is rebuilt from its own template (its vehicle index); the trailer matches none.
  ASSERT_EQ(controller->AllVehicles.size(), controller->VehicleTemplates.size());
  int checked = 0;
  for (size_t i = 0; i < controller->AllVehicles.size(); ++i) {
    const std::string& vehicle = controller->AllVehicles[i]->GetGameObject().Name;
    if (vehicle != name && vehicle != "Trailer") continue;
    EXPECT_EQ(controller->VehicleTemplates[i].VehicleIndex, vehicle == name ? driven : -1) << vehicle;
    ++checked;
  }
  EXPECT_EQ(checked, 2);
  ASSERT_TRUE(controller->TimeScaleText);
  EXPECT_FALSE(controller->TimeScaleText->GetGameObject().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(GameController, TrackCarTest, ::testing::Values(std::nullopt, 1, 3), [](const auto& info) {
  return info.param ? "Saved" + std::to_string(*info.param) : std::string("NeverSaved");
});

// F3 on the desktop, the touch panel's restart button on a phone.
class TrackReloadTest : public GameControllerSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TrackReloadTest, TheLevelIsLoadedAgainByItsBuildIndex) {
  const bool mobile = GetParam();
  input.SetMobilePlatform(mobile);
  sk::Ref<GameController> before(LoadTrack());
  ASSERT_TRUE(before);
  sk::Ref<CarController> car(before->PlayerCar1());
  ASSERT_TRUE(car);

  if (mobile) {
    ASSERT_TRUE(MobileUI::Instance);
    ASSERT_TRUE(MobileUI::Instance->RestartSceneButton);
    MobileUI::Instance->RestartSceneButton->OnClick.Invoke();
  } else {
    input.PressKey(sk::KeyCode::F3);
  }
  engine.Frame(Step);  // the load happens at the end of the frame
  EXPECT_FALSE(before);
  EXPECT_FALSE(car);
  EXPECT_EQ(scenes.ActiveIndex(), track);

  engine.Frame(Step);  // the new level's start
  ASSERT_TRUE(GameController::Instance);
  ASSERT_NE(GameController::Instance->PlayerCar1(), nullptr);
  EXPECT_EQ(GameController::Instance->PlayerCar1()->GetGameObject().Name, "Car_0");
  EXPECT_NE(sk::GameObject::Find("PlayerController_Car_0"), nullptr);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(GameController, TrackReloadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TouchButton" : "F3"; });

}  // namespace
