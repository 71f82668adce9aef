// Dragging the camera view: on phones and tablets a finger that lands on empty screen drags
// it until that finger lifts, and a finger that lands on a button never does; on desktop the
// mouse's motion is always measured and its left button says whether to use it.
#include <gtest/gtest.h>

#include "InputTestWorld.h"

namespace inputtest {
namespace {

using sk::Vec2;

class ViewDrag : public ::testing::Test {
 protected:
  ViewDrag() : w(/*mobile=*/true) {
    w.Panel();
    user = w.Rig(w.Car("templates/cars/SportsCar.json"));
    user->CameraRotateSensitivity = 2.0f;
    w.Frame();
  }
  InputWorld w;
  UserInput* user = nullptr;
};

TEST_F(ViewDrag, AFingerThatLandsOnAButtonNeverDragsWhereverItSlides) {
  const Vec2 pedal = InputWorld::Center(InputWorld::AccelerateBox);
  w.FingerDown(1, pedal);
  w.Frame();
  EXPECT_FALSE(user->ManualCameraRotation);
  EXPECT_FLOAT_EQ(user->Acceleration(), 1.0f);
  for (Vec2 to : {pedal + Vec2(-300, -200), InputWorld::Empty, InputWorld::Empty2}) {
    w.FingerMove(1, to);
    w.Frame();
    EXPECT_FALSE(user->ManualCameraRotation);
  }
  EXPECT_FLOAT_EQ(user->Acceleration(), 1.0f) << "the pedal stays held off the button";
}

TEST_F(ViewDrag, AFingerOnEmptyScreenDragsUntilItLiftsAndASecondFingerIsIgnored) {
  w.FingerDown(1, InputWorld::Empty);
  w.Frame();
  ASSERT_TRUE(user->ManualCameraRotation);
  EXPECT_EQ(user->ViewDelta, Vec2(0.0f));
  EXPECT_EQ(user->PrevMousePos, InputWorld::Empty);
  const int dragger = user->FingerIDRotateCamera;

  w.FingerMove(1, InputWorld::Empty + Vec2(30, -10));
  w.Frame();
  EXPECT_EQ(user->ViewDelta, Vec2(60, -20)) << "pixels × CameraRotateSensitivity";

  // A second finger on empty screen, then moving: the view follows the first finger only.
  w.FingerDown(2, InputWorld::Empty2);
  w.Frame();
  EXPECT_TRUE(user->ManualCameraRotation);
  EXPECT_EQ(user->FingerIDRotateCamera, dragger);
  EXPECT_EQ(user->ViewDelta, Vec2(0.0f));
  w.FingerMove(2, InputWorld::Empty2 + Vec2(100, 100));
  w.Frame();
  EXPECT_EQ(user->ViewDelta, Vec2(0.0f));
  w.FingerMove(1, InputWorld::Empty + Vec2(20, -10));
  w.Frame();
  EXPECT_EQ(user->ViewDelta, Vec2(-20, 0));

  // The dragging finger lifts: its last frame still counts, then the drag ends and the
  // remaining finger does not take over.
  w.FingerUp(1, InputWorld::Empty + Vec2(25, -10));
  w.Frame();
  EXPECT_TRUE(user->ManualCameraRotation);
  EXPECT_EQ(user->ViewDelta, Vec2(10, 0));
  w.Frame();
  EXPECT_FALSE(user->ManualCameraRotation);
  EXPECT_EQ(user->ViewDelta, Vec2(10, 0)) << "keeps its last value";
  w.FingerMove(2, InputWorld::Empty2);
  w.Frames(2);
  EXPECT_FALSE(user->ManualCameraRotation);
}

TEST_F(ViewDrag, OfFingersLandingInTheSameFrameTheFirstDecides) {
  struct Case {
    const char* Name;
    Vec2 First;
    Vec2 Second;
    bool Drags;
  };
  const Case cases[] = {
      {"first on a button, second on empty screen", InputWorld::Center(InputWorld::LeftBox), InputWorld::Empty, false},
      {"first on empty screen, second on a button", InputWorld::Empty, InputWorld::Center(InputWorld::LeftBox), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    w.FingerDown(1, c.First);
    w.FingerDown(2, c.Second);
    w.Frame();
    EXPECT_EQ(user->ManualCameraRotation, c.Drags);
    if (c.Drags) {
      EXPECT_EQ(user->PrevMousePos, c.First);
    }
    // Fingers already down never start a drag later.
    w.FingerMove(1, c.First + Vec2(5, 5));
    w.FingerMove(2, c.Second + Vec2(5, 5));
    w.Frame();
    EXPECT_EQ(user->ManualCameraRotation, c.Drags);
    w.FingerUp(1, c.First + Vec2(5, 5));
    w.FingerUp(2, c.Second + Vec2(5, 5));
    w.Frames(2);
    EXPECT_FALSE(user->ManualCameraRotation);
  }
}

TEST_F(ViewDrag, ANewFingerUnderTheDraggingFingersNumberDoesNotCarryTheDragOn) {
  // Scripted touches (input timelines) name their fingers themselves, and may give a new
  // finger the number of one lifted in the frame before.
  sk::Input& input = w.input;
  input.InjectTouch(0, sk::TouchPhase::Began, InputWorld::Empty.x, InputWorld::Empty.y);
  w.Frame();
  ASSERT_TRUE(user->ManualCameraRotation);
  ASSERT_EQ(user->FingerIDRotateCamera, 0);
  input.InjectTouch(0, sk::TouchPhase::Ended, InputWorld::Empty.x, InputWorld::Empty.y);
  w.Frame();  // the lifted finger's last frame
  // Right after, finger 0 again, on the steering button.
  const Vec2 left = InputWorld::Center(InputWorld::LeftBox);
  input.InjectTouch(0, sk::TouchPhase::Began, left.x, left.y);
  w.Frame();
  ASSERT_EQ(sk::Input::TouchCount(), 1);
  ASSERT_EQ(sk::Input::GetTouch(0).Phase, sk::TouchPhase::Began);
  EXPECT_FALSE(user->ManualCameraRotation) << "the view does not jump to the button";
  EXPECT_EQ(user->ViewDelta, Vec2(0.0f));
  EXPECT_FLOAT_EQ(user->TargetHorizontal, -1.0f);

  // The same with the new finger on empty screen: it starts a drag of its own at once.
  input.InjectTouch(0, sk::TouchPhase::Ended, left.x, left.y);
  w.Frames(2);
  input.InjectTouch(0, sk::TouchPhase::Began, InputWorld::Empty.x, InputWorld::Empty.y);
  w.Frame();
  ASSERT_TRUE(user->ManualCameraRotation);
  input.InjectTouch(0, sk::TouchPhase::Ended, InputWorld::Empty.x, InputWorld::Empty.y);
  w.Frame();
  input.InjectTouch(0, sk::TouchPhase::Began, InputWorld::Empty2.x, InputWorld::Empty2.y);
  w.Frame();
  EXPECT_TRUE(user->ManualCameraRotation);
  EXPECT_EQ(user->ViewDelta, Vec2(0.0f)) << "a fresh drag, not a jump from the old finger";
  EXPECT_EQ(user->PrevMousePos, InputWorld::Empty2);
}

TEST(ViewDragDesktop, TheMouseMotionIsMeasuredEveryFrameAndTheButtonSaysWhetherToUseIt) {
  InputWorld w(/*mobile=*/false);
  w.Panel();
  UserInput* user = w.Rig(w.Car("templates/cars/SportsCar.json"));
  user->CameraRotateSensitivity = 0.5f;
  w.MouseMove(Vec2(100, 100));
  w.Frame();
  EXPECT_EQ(user->ViewDelta, Vec2(0.0f)) << "measured from where the mouse was at the start";

  struct Step {
    Vec2 To;
    bool ButtonHeld;
    Vec2 Delta;
  };
  const Step steps[] = {
      {Vec2(140, 80), false, Vec2(20, -10)},  // without the button
      {Vec2(140, 80), true, Vec2(0, 0)},
      {Vec2(100, 120), true, Vec2(-20, 20)},
      {Vec2(110, 120), false, Vec2(5, 0)},
  };
  for (const Step& s : steps) {
    w.MouseMove(s.To);
    w.MouseButton(s.ButtonHeld, s.To);
    w.Frame();
    EXPECT_EQ(user->ManualCameraRotation, s.ButtonHeld);
    EXPECT_EQ(user->ViewDelta, s.Delta);
    EXPECT_EQ(user->PrevMousePos, s.To);
  }
}

}  // namespace
}  // namespace inputtest
