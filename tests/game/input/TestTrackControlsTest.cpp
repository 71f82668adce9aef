// The test track as the game loads it, played with fingers on a phone: the game's rig binds
// the saved car to the player's input, the touch panel's pedals and steering drive it, and a
// finger on the empty sky drags the view. On desktop the panel is hidden and the keys drive.
#include <gtest/gtest.h>

#include <string>

#include "InputTestWorld.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "input/Menu.h"
#include "vehicle/BikeController.h"
#include "vehicle/VehicleController.h"

namespace inputtest {
namespace {

using sk::Vec2;

class TestTrackControls : public ::testing::Test {
 protected:
  TestTrackControls() {
    sk::Store::Default().Open(":memory:");
    sk::Resources::Clear();
  }
  ~TestTrackControls() override {
    sk::Store::Default().Open(":memory:");
    sk::Resources::Clear();
  }

  // Loads the track (or another scene) and runs its first frame; returns the player's input
  // bound to Car_0.
  UserInput* Load(InputWorld& w, const std::string& scene = "test_track") {
    auto& scenes = w.engine.AddModule<sk::SceneManager>();
    EXPECT_TRUE(scenes.LoadBuildList());
    EXPECT_TRUE(scenes.LoadSceneNow(scenes.IndexOf(scene))) << scenes.LastError();
    w.Frame();
    sk::GameObject* rig = sk::GameObject::Find("PlayerController_Car_0");
    EXPECT_NE(rig, nullptr);
    return rig ? rig->GetComponent<UserInput>() : nullptr;
  }

  static Vec2 CenterOf(const sk::Component* button) {
    return button->GetGameObject().GetComponent<sk::RectTransform>()->ScreenCenter();
  }

  sk::LogCapture capture;
};

TEST_F(TestTrackControls, OnAPhoneTheTouchPedalsAndSteeringDriveTheCarAndEmptyScreenDragsTheView) {
  InputWorld w(/*mobile=*/true);
  UserInput* user = Load(w);
  ASSERT_NE(user, nullptr);
  ASSERT_TRUE(user->Car);
  EXPECT_EQ(user->Car->GetGameObject().Name, "Car_0");
  EXPECT_EQ(user->Car->CarControl(), user);
  MobileUI* panel = MobileUI::Instance.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->GetGameObject().ActiveInHierarchy());
  auto* menu = sk::GameObject::FindObjectOfType<Menu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->KeyHint->ActiveInHierarchy()) << "no key hint on a phone";

  // Thumbs on GAS and on the right arrow for two seconds.
  w.FingerDown(1, CenterOf(panel->AccelerometrButton.Get()));
  w.FingerDown(2, CenterOf(panel->RightButton.Get()));
  const sk::Vec3 start = user->Car->GetTransform().Position();
  const float heading = user->Car->GetTransform().EulerAngles().y;
  w.Frames(100);
  EXPECT_FLOAT_EQ(user->Acceleration(), 1.0f);
  EXPECT_FLOAT_EQ(user->Horizontal(), 1.0f);
  EXPECT_FALSE(user->ManualCameraRotation) << "fingers on buttons do not drag the view";
  EXPECT_GT(user->Car->CurrentSpeed(), 3.0f);
  EXPECT_GT(sk::VecMath::Distance(user->Car->GetTransform().Position(), start), 2.0f);
  const float turned = sk::Mathf::DeltaAngle(heading, user->Car->GetTransform().EulerAngles().y);
  EXPECT_GT(turned, 5.0f) << "turned right";

  // A third finger on the sky drags the view while the others hold on.
  const Vec2 sky(640, 150);
  ASSERT_TRUE(w.events.RaycastAll(sky).empty());
  w.FingerDown(3, sky);
  w.Frame();
  EXPECT_TRUE(user->ManualCameraRotation);
  w.FingerMove(3, sky + Vec2(40, 0));
  w.Frame();
  EXPECT_EQ(user->ViewDelta, Vec2(40, 0) * user->CameraRotateSensitivity);
  w.FingerUp(3, sky + Vec2(40, 0));
  w.Frames(2);
  EXPECT_FALSE(user->ManualCameraRotation);

  // Both thumbs off and the brake held: the car slows down.
  w.FingerUp(1, CenterOf(panel->AccelerometrButton.Get()));
  w.FingerUp(2, CenterOf(panel->RightButton.Get()));
  w.FingerDown(1, CenterOf(panel->BrakeButton.Get()));
  const float speed = user->Car->CurrentSpeed();
  w.Frames(25);
  EXPECT_FLOAT_EQ(user->BrakeReverse(), 1.0f);
  EXPECT_FLOAT_EQ(user->Acceleration(), 0.0f);
  EXPECT_LT(user->Car->CurrentSpeed(), speed - 1.0f);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

TEST_F(TestTrackControls, OnDesktopThePanelIsHiddenAndTheKeysDrive) {
  InputWorld w(/*mobile=*/false);
  UserInput* user = Load(w);
  ASSERT_NE(user, nullptr);
  ASSERT_NE(MobileUI::Instance.Get(), nullptr);
  EXPECT_FALSE(MobileUI::Instance->GetGameObject().ActiveInHierarchy());
  auto* menu = sk::GameObject::FindObjectOfType<Menu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->KeyHint->ActiveInHierarchy());
  EXPECT_FALSE(menu->HelpUIParent->ActiveInHierarchy());

  w.Key(SDLK_w, true);
  w.Frames(100);
  EXPECT_FLOAT_EQ(user->Acceleration(), 1.0f);
  EXPECT_GT(user->Car->CurrentSpeed(), 3.0f);
  w.Key(SDLK_w, false);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

TEST_F(TestTrackControls, OnAPhoneTheLeanButtonsAreThereForTheBikeOnlyAndShiftTheRidersWeight) {
  // The sports car of the test track: no lean buttons.
  {
    InputWorld w(/*mobile=*/true);
    ASSERT_NE(Load(w), nullptr);
    MobileUI* panel = MobileUI::Instance.Get();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->LeanForwardButton && panel->LeanBackButton);
    EXPECT_FALSE(panel->LeanForwardButton->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(panel->LeanBackButton->GetGameObject().ActiveInHierarchy());
  }
  // The motorbike: both shown; holding one leans the rider that way, forwards winning.
  InputWorld w(/*mobile=*/true);
  UserInput* user = Load(w, "bike_test");
  ASSERT_NE(user, nullptr);
  auto* bike = dynamic_cast<BikeController*>(user->Car.Get());
  ASSERT_NE(bike, nullptr);
  MobileUI* panel = MobileUI::Instance.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->LeanForwardButton->GetGameObject().ActiveInHierarchy());
  EXPECT_TRUE(panel->LeanBackButton->GetGameObject().ActiveInHierarchy());
  w.Frames(50);  // settled on its wheels
  EXPECT_FLOAT_EQ(user->Pitch(), 0.0f);

  // (Within a centimetre: the wheels of a bike at rest stand a few millimetres apart in height,
  // which moves the shifted weight that share back towards COM.)
  w.FingerDown(1, CenterOf(panel->LeanBackButton.Get()));
  w.Frames(3);
  EXPECT_FLOAT_EQ(user->Pitch(), -1.0f);
  EXPECT_LT(sk::VecMath::Distance(bike->RB()->CenterOfMass(), bike->RearComPosition->LocalPosition()), 0.01f);
  w.FingerDown(2, CenterOf(panel->LeanForwardButton.Get()));
  w.Frames(3);
  EXPECT_FLOAT_EQ(user->Pitch(), 1.0f);
  EXPECT_LT(sk::VecMath::Distance(bike->RB()->CenterOfMass(), bike->FrontComPosition->LocalPosition()), 0.01f);
  w.FingerUp(1, CenterOf(panel->LeanBackButton.Get()));
  w.FingerUp(2, CenterOf(panel->LeanForwardButton.Get()));
  w.Frames(3);
  EXPECT_FLOAT_EQ(user->Pitch(), 0.0f);
  EXPECT_LT(sk::VecMath::Distance(bike->RB()->CenterOfMass(), bike->COM->LocalPosition()), 1e-4f);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

}  // namespace
}  // namespace inputtest
