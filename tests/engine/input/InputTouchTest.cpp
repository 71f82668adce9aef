// Touches: phases frame by frame, several fingers with their ids, SDL finger events, and the
// mouse acting as a finger on a mobile platform.
#include <gtest/gtest.h>

#include "InputTestSupport.h"
#include "engine/core/Log.h"

namespace sk {
namespace {

using testing::FingerEvent;
using testing::InputFixture;

// The ASSERT returns from this helper only, so the calling test carries on after a missing touch.
// The trace adds the index to each failure, as several calls share these lines.
void ExpectTouch(int index, int id, TouchPhase phase, Vec2 position, Vec2 delta = Vec2(0.0f)) {
  SCOPED_TRACE("touch " + std::to_string(index));
  ASSERT_LT(index, Input::TouchCount());
  const Touch t = Input::GetTouch(index);
  EXPECT_EQ(t.FingerId, id);
  EXPECT_EQ(t.Phase, phase);
  EXPECT_EQ(t.Position, position);
  EXPECT_EQ(t.DeltaPosition, delta);
}

TEST(InputTouch, OneFingerGoesThroughItsPhases) {
  InputFixture f;
  f.input.InjectTouch(1, TouchPhase::Began, 100, 200);
  f.Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  ExpectTouch(0, 1, TouchPhase::Began, {100, 200});
  f.Frame();
  ExpectTouch(0, 1, TouchPhase::Stationary, {100, 200});
  f.input.InjectTouch(1, TouchPhase::Moved, 110, 190);
  f.input.InjectTouch(1, TouchPhase::Moved, 130, 180);  // two moves between frames add up
  f.Frame();
  // The delta runs from the position in the previous frame, not from the last event: (130, 180)
  // minus (100, 200) is (30, -20).
  ExpectTouch(0, 1, TouchPhase::Moved, {130, 180}, {30, -20});
  f.Frame();
  ExpectTouch(0, 1, TouchPhase::Stationary, {130, 180});
  f.input.InjectTouch(1, TouchPhase::Ended, 135, 180);
  f.Frame();
  // The end of a touch may carry movement of its own, here 5 pixels, and the touch stays listed
  // for this one frame.
  ExpectTouch(0, 1, TouchPhase::Ended, {135, 180}, {5, 0});
  f.Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(InputTouch, SeveralFingersKeepTheirIdsAndOrder) {
  InputFixture f;
  f.input.InjectTouch(4, TouchPhase::Began, 10, 10);
  f.Frame();
  f.input.InjectTouch(2, TouchPhase::Began, 20, 20);
  f.input.InjectTouch(4, TouchPhase::Moved, 15, 10);
  f.Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  // Touches are listed in the order in which they went down, not by id, so finger 4 comes before
  // finger 2.
  ExpectTouch(0, 4, TouchPhase::Moved, {15, 10}, {5, 0});
  ExpectTouch(1, 2, TouchPhase::Began, {20, 20});
  f.input.InjectTouch(4, TouchPhase::Ended, 15, 10);
  f.Frame();
  ExpectTouch(0, 4, TouchPhase::Ended, {15, 10});
  ExpectTouch(1, 2, TouchPhase::Stationary, {20, 20});
  f.Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  // Finger 2 has moved up from index 1 to 0. Only the id follows a finger from frame to frame; the
  // index does not.
  ExpectTouch(0, 2, TouchPhase::Stationary, {20, 20});
}

TEST(InputTouch, AFingerLiftedBeforeItsFirstFrameBeginsThenEnds) {
  InputFixture f;
  f.input.InjectTouch(0, TouchPhase::Began, 50, 60);
  // Both events arrive before a frame has run. The end is held back for one frame, so that game
  // code polling once per frame still sees the touch begin.
  f.input.InjectTouch(0, TouchPhase::Ended, 50, 60);
  f.Frame();
  ExpectTouch(0, 0, TouchPhase::Began, {50, 60});
  f.Frame();
  ExpectTouch(0, 0, TouchPhase::Ended, {50, 60});
  f.Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(InputTouch, SdlFingersBecomeScreenPixelsWithTheLowestFreeId) {
  InputFixture f;
  f.input.HandleEvent(FingerEvent(SDL_FINGERDOWN, 901, 0.5f, 0.25f));
  f.input.HandleEvent(FingerEvent(SDL_FINGERDOWN, 902, 0.25f, 0.5f));
  f.Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  // The window starts at 1280 by 720, so 0.5 * 1280 = 640 and 0.25 * 720 = 180. SDL's 901 becomes
  // id 0, the lowest one free.
  ExpectTouch(0, 0, TouchPhase::Began, {640, 180});
  ExpectTouch(1, 1, TouchPhase::Began, {320, 360});

  f.input.HandleEvent(FingerEvent(SDL_FINGERUP, 901, 0.5f, 0.25f));
  f.Frame();
  // Two frames are needed: the first reports the touch as ended, the second drops it and so frees
  // id 0.
  f.Frame();
  // Finger 901's id is free again once it is gone; a new finger takes it.
  f.input.HandleEvent(FingerEvent(SDL_FINGERDOWN, 903, 0.0f, 0.0f));
  f.input.HandleEvent(FingerEvent(SDL_FINGERMOTION, 902, 0.5f, 0.5f));
  f.Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  // Finger 902 keeps id 1 though it now stands at index 0. It moved from 0.25 to 0.5 of 1280,
  // which is 320 pixels.
  ExpectTouch(0, 1, TouchPhase::Moved, {640, 360}, {320, 0});
  ExpectTouch(1, 0, TouchPhase::Began, {0, 0});

  // A resized window scales later fingers.
  f.input.HandleEvent(testing::WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080));
  f.input.HandleEvent(FingerEvent(SDL_FINGERMOTION, 903, 0.5f, 0.5f));
  f.Frame();
  // Half of 1920 by 1080 is (960, 540). The delta equals the position because the finger was at
  // (0, 0), which is the same pixel at both sizes.
  ExpectTouch(1, 0, TouchPhase::Moved, {960, 540}, {960, 540});
}

TEST(InputTouch, OnAMobilePlatformTheMouseIsAFinger) {
  for (bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "desktop");
    InputFixture f;
    f.input.SetMobilePlatform(mobile);
    EXPECT_EQ(Input::IsMobilePlatform(), mobile);
    f.input.SetMousePosition({200, 300});
    f.input.SetMouseButton(0, true);
    f.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the mouse still reads as a mouse
    if (!mobile) {
      EXPECT_EQ(Input::TouchCount(), 0);
      continue;
    }
    ExpectTouch(0, 0, TouchPhase::Began, {200, 300});
    f.input.SetMousePosition({220, 300});
    f.Frame();
    ExpectTouch(0, 0, TouchPhase::Moved, {220, 300}, {20, 0});
    f.input.SetMouseButton(1, true);  // only the left button is a finger
    f.input.SetMouseButton(0, false);
    f.Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    // The release brings no new position, so the touch ends where the mouse last was, with no
    // delta.
    ExpectTouch(0, 0, TouchPhase::Ended, {220, 300});
    f.input.SetMousePosition({400, 400});  // moving without the button is no touch
    f.Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
  }
}

TEST(InputTouch, EventsForAFingerThatIsNotDownAreReportedAndIgnored) {
  InputFixture f;
  LogCapture capture;
  f.input.InjectTouch(3, TouchPhase::Moved, 1, 1);
  f.Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_TRUE(capture.Contains("touch 3 is not down"));
  // Reading past the end logs an error and gives a default touch. Its FingerId of 0 is also a
  // valid id, so callers have to check TouchCount first.
  const Touch none = Input::GetTouch(0);
  EXPECT_EQ(none.FingerId, 0);
  // One error comes from the move of a finger that is not down, the other from GetTouch(0) on an
  // empty list.
  EXPECT_EQ(capture.Errors().size(), 2u);
}

}  // namespace
}  // namespace sk
