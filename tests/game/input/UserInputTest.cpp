// The player's input: pedals from the "Vertical" axis and the touch pedals, the steering ramp,
// the steering buttons, boost from the pointer being over its button, and the touch panel
// hidden on desktop.
#include <gtest/gtest.h>

#include <vector>

#include "InputTestWorld.h"

namespace inputtest {
namespace {

using sk::Vec2;

TEST(UserInputPedals, TheVerticalAxisSplitsIntoTwoPedalsAndTheTouchPedalsPressFully) {
  // Gamepad triggers read with a dead zone of 0.15: a reading r gives (r − 0.15) / 0.85. The
  // right trigger is "Vertical" forward, the left one backward.
  struct Case {
    const char* Name;
    SDL_GameControllerAxis Trigger;
    float Reading;
    bool AccelerateHeld;
    bool BrakeHeld;
    float Acceleration;
    float BrakeReverse;
  };
  const Case cases[] = {
      {"axis 0.5", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.575f, false, false, 0.5f, 0.0f},
      {"axis -0.3", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.405f, false, false, 0.0f, 0.3f},
      {"axis at rest", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f, false, false, 0.0f, 0.0f},
      // The two pedals are independent: the touch pedal does not cancel the axis's brake.
      {"accelerate button, axis -1", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f, true, false, 1.0f, 1.0f},
      {"brake button, axis 0.5", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.575f, false, true, 0.5f, 1.0f},
      {"both buttons, axis at rest", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f, true, true, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    InputWorld w(/*mobile=*/true);
    w.Panel();
    UserInput* user = w.Rig(w.Car("templates/cars/SportsCar.json"));
    w.Frame();
    w.Pad(c.Trigger, c.Reading);
    if (c.AccelerateHeld) w.FingerDown(1, InputWorld::Center(InputWorld::AccelerateBox));
    if (c.BrakeHeld) w.FingerDown(2, InputWorld::Center(InputWorld::BrakeBox));
    w.Frame();
    EXPECT_NEAR(user->Acceleration(), c.Acceleration, 1e-3f);
    EXPECT_NEAR(user->BrakeReverse(), c.BrakeReverse, 1e-3f);
    // The car reads them as its driver.
    ASSERT_EQ(user->Car->CarControl(), user);
    EXPECT_FLOAT_EQ(user->Car->CarControl()->Acceleration(), user->Acceleration());
  }
}

TEST(UserInputSteering, TheSteeringRampsAtItsSpeedOneFrameBehindTheTarget) {
  InputWorld w(/*mobile=*/true);
  w.Panel();
  UserInput* user = w.Rig(w.Car("templates/cars/SportsCar.json"));
  user->HorizontalChangeSpeed = 10.0f;
  w.Frame();

  // Right held: the target is +1 from this frame; the steering starts after it and moves at
  // most 10 × 0.02 = 0.2 a frame.
  w.FingerDown(1, InputWorld::Center(InputWorld::RightBox));
  std::vector<float> seen;
  for (int i = 0; i < 7; ++i) {
    w.Frame();
    seen.push_back(user->Horizontal());
  }
  const std::vector<float> expected = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4f) << "frame " << i;
  EXPECT_FLOAT_EQ(user->TargetHorizontal, 1.0f);

  // Left added while right is still held: left wins, and the swing from +1 to −1 takes 0.2 s.
  w.FingerDown(2, InputWorld::Center(InputWorld::LeftBox));
  w.Frame();
  EXPECT_FLOAT_EQ(user->TargetHorizontal, -1.0f);
  EXPECT_NEAR(user->Horizontal(), 1.0f, 1e-4f) << "one frame behind";
  w.Frames(5);
  EXPECT_NEAR(user->Horizontal(), 0.0f, 1e-4f);
  w.Frames(5);
  EXPECT_NEAR(user->Horizontal(), -1.0f, 1e-4f);
  w.Frames(3);
  EXPECT_FLOAT_EQ(user->Horizontal(), -1.0f) << "no overshoot";

  // Both lifted: the "Horizontal" axis takes over (the gamepad stick at 0.575 reads 0.5).
  w.FingerUp(1, InputWorld::Center(InputWorld::RightBox));
  w.FingerUp(2, InputWorld::Center(InputWorld::LeftBox));
  w.Pad(SDL_CONTROLLER_AXIS_LEFTX, 0.575f);
  w.Frame();
  EXPECT_NEAR(user->TargetHorizontal, 0.5f, 1e-3f);
  w.Frames(10);
  EXPECT_NEAR(user->Horizontal(), 0.5f, 1e-3f);
}

TEST(UserInputBoost, BoostFollowsThePointerBeingOverTheButtonNotTheButtonBeingPressed) {
  InputWorld w(/*mobile=*/true);
  MobileUI* panel = w.Panel();
  UserInput* user = w.Rig(w.Car("templates/cars/SportsCar.json"));
  w.Frame();
  const Vec2 boost = InputWorld::Center(InputWorld::BoostBox);

  w.FingerDown(1, boost);
  w.Frame();
  EXPECT_TRUE(user->Boost());
  // Slid off while still down: the button stays pressed, the boost goes off.
  w.FingerMove(1, InputWorld::Empty);
  w.Frame();
  EXPECT_TRUE(panel->BoostButton->Pressed());
  EXPECT_FALSE(user->Boost());
  w.FingerMove(1, boost);
  w.Frame();
  EXPECT_TRUE(user->Boost());
  w.FingerUp(1, boost);
  w.Frame();
  EXPECT_FALSE(user->Boost()) << "a lifted finger leaves the button";

  // A button that takes no input still hears the pointer come over it.
  panel->BoostButton->Interactable = false;
  w.FingerDown(1, boost);
  w.Frame();
  EXPECT_FALSE(panel->BoostButton->Pressed());
  EXPECT_TRUE(user->Boost());

  // The panel hidden under a finger that is over the boost (the level's end hides the
  // controls): the boost goes off with it instead of staying on.
  panel->GetGameObject().SetActive(false);
  w.Frame();
  EXPECT_FALSE(user->Boost());
}

TEST(UserInputDesktop, TheTouchPanelIsHiddenItsButtonsReadReleasedAndTheKeyboardDrives) {
  InputWorld w(/*mobile=*/false);
  MobileUI* panel = w.Panel();
  UserInput* user = w.Rig(w.Car("templates/cars/SportsCar.json"));
  w.Frame();
  EXPECT_FALSE(panel->GetGameObject().ActiveSelf());
  EXPECT_EQ(MobileUI::Instance.Get(), panel) << "the panel still exists for everyone who binds it";

  // The mouse pressed where the accelerator and then the boost would be: nothing is pressed.
  for (sk::Vec4 box : {InputWorld::AccelerateBox, InputWorld::BoostBox, InputWorld::HandBrakeBox}) {
    w.MouseMove(InputWorld::Center(box));
    w.MouseButton(true, InputWorld::Center(box));
    w.Frame();
    EXPECT_FALSE(panel->AccelerometrButton->Pressed());
    EXPECT_FLOAT_EQ(user->Acceleration(), 0.0f);
    EXPECT_FALSE(user->Boost());
    EXPECT_FALSE(user->HandBrake());
    w.MouseButton(false, InputWorld::Center(box));
    w.Frame();
  }

  // Keyboard alone: W throttles (eased in by the axis), Space holds the hand brake, B boosts.
  w.Key(SDLK_w, true);
  w.Key(SDLK_SPACE, true);
  w.Key(SDLK_b, true);
  w.Frames(30);
  EXPECT_FLOAT_EQ(user->Acceleration(), 1.0f);
  EXPECT_FLOAT_EQ(user->BrakeReverse(), 0.0f);
  EXPECT_TRUE(user->HandBrake());
  EXPECT_TRUE(user->Boost());
  w.Key(SDLK_w, false);
  w.Key(SDLK_SPACE, false);
  w.Key(SDLK_b, false);
  w.Frames(30);
  EXPECT_FLOAT_EQ(user->Acceleration(), 0.0f);
  EXPECT_FALSE(user->HandBrake());
  EXPECT_FALSE(user->Boost());
}

}  // namespace
}  // namespace inputtest
