// Named axes: keyboard ramps (sensitivity in, gravity out, snapping through zero), gamepad
// sticks and triggers with dead zone and inversion, per-player gamepad choice, overrides.
#include <gtest/gtest.h>

#include <vector>

#include "InputTestSupport.h"
#include "engine/core/Log.h"

namespace sk {
namespace {

using testing::InputFixture;
using testing::PadAxisEvent;
using testing::PadButtonEvent;

// Horizontal ramps in at 2 units/s and falls back at 5 units/s: with 0.1 s frames, +0.2 a
// frame while a key is held and -0.5 a frame after.
InputMap RampMap(bool snap = true) {
  InputMap map = InputMap::Defaults();
  for (AxisBinding& axis : map.Axes)
    if (axis.Name == "Horizontal") {
      axis.Sensitivity = 2.0f;
      axis.Gravity = 5.0f;
      axis.Snap = snap;
    }
  return map;
}

// Each value is read after its frame has run, so values[0] already holds one step of the ramp.
// Callers may drop the result and use this only to bring an axis to a known point.
std::vector<float> RunFrames(InputFixture& f, int frames, const char* axis = "Horizontal") {
  std::vector<float> values;
  for (int i = 0; i < frames; ++i) {
    f.Frame();
    values.push_back(Input::GetAxis(axis));
  }
  return values;
}

void ExpectValues(const std::vector<float>& actual, const std::vector<float>& expected) {
  // Sizes are asserted first so that the loop cannot index past the end of expected.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "frame " << i;
}

TEST(InputAxis, KeyRampsInAtSensitivityAndOutAtGravity) {
  InputFixture f(RampMap());
  f.input.SetKeyHeld(KeyCode::D, true);
  // Five steps of 0.2 reach 1.0; the sixth frame shows that the ramp stops there.
  ExpectValues(RunFrames(f, 6), {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f});
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  f.input.SetKeyHeld(KeyCode::D, false);
  // 1.0 loses 0.5 twice to reach 0.0, and the third frame shows it resting there instead of
  // running on to -0.5.
  ExpectValues(RunFrames(f, 3), {0.5f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST(InputAxis, ReversingSnapsThroughZeroUnlessSnapIsOff) {
  struct Case {
    bool Snap;
    std::vector<float> AfterReverse;
  };
  // From 0.6, snapping drops the value to 0 before the step, giving -0.2 and then -0.4. Without it
  // the steps of 0.2 start at 0.6. Either way a reversal moves at the sensitivity and not at
  // gravity, which would give 0.1.
  for (const Case& c : {Case{true, {-0.2f, -0.4f}}, Case{false, {0.4f, 0.2f}}}) {
    SCOPED_TRACE(c.Snap ? "snap" : "no snap");
    InputFixture f(RampMap(c.Snap));
    f.input.SetKeyHeld(KeyCode::D, true);
    RunFrames(f, 3);  // 0.6
    // Both changes come before the next frame. A frame with neither key held would let gravity act
    // first and take 0.6 to 0.1.
    f.input.SetKeyHeld(KeyCode::D, false);
    f.input.SetKeyHeld(KeyCode::A, true);
    ExpectValues(RunFrames(f, 2), c.AfterReverse);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
  }
}

TEST(InputAxis, OppositeKeysTogetherFallBackToZero) {
  InputFixture f(RampMap());
  f.input.SetKeyHeld(KeyCode::Right, true);
  RunFrames(f, 4);  // 0.8
  f.input.SetKeyHeld(KeyCode::Left, true);
  // Two opposite keys count as no key, so gravity applies: 0.8 - 0.5 = 0.3, and the next step
  // stops at 0 instead of passing to -0.2.
  ExpectValues(RunFrames(f, 2), {0.3f, 0.0f});
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST(InputAxis, SmoothingUsesUnscaledFrameTime) {
  InputFixture f(RampMap());
  Engine::Clock().SetTimeScale(0.0f);  // a paused game still eases the controls
  f.input.SetKeyHeld(KeyCode::D, true);
  ExpectValues(RunFrames(f, 2), {0.2f, 0.4f});
}

TEST(InputAxis, GamepadAxesWithDeadZoneAndInversion) {
  InputFixture f;  // Vertical: right trigger +, left trigger -, left stick y inverted; dead zone 0.15
  struct Case {
    SDL_GameControllerAxis Axis;
    float Reading;
    float Expected;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f, 1.0f}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f, -1.0f},
      {SDL_CONTROLLER_AXIS_LEFTY, -1.0f, 1.0f},        // stick pushed up
      {SDL_CONTROLLER_AXIS_LEFTY, 0.575f, -0.5f},      // (0.575 - 0.15) / 0.85
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.1f, 0.0f},  // inside the dead zone
      {SDL_CONTROLLER_AXIS_LEFTX, 1.0f, 0.0f},         // Horizontal's, not Vertical's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(InputMap::GamepadAxisName(c.Axis) + " at " + std::to_string(c.Reading));
    // The cast cuts off the fraction, so 0.575 becomes 18841 of 32767; the 1e-3 tolerance below
    // covers the difference.
    f.input.HandleEvent(PadAxisEvent(3, c.Axis, static_cast<int16_t>(c.Reading * 32767.0f)));
    f.Frame();
    // Sticks and triggers are not eased: smoothed and raw agree at once.
    EXPECT_NEAR(Input::GetAxis("Vertical"), c.Expected, 1e-3f);
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), c.Expected, 1e-3f);
    // One fixture serves all the cases, so each control goes back to rest; a right trigger left at
    // 1 would still act against the left trigger in the next case.
    f.input.HandleEvent(PadAxisEvent(3, c.Axis, 0));
  }
}

TEST(InputAxis, StrongerOfKeyboardAndGamepadWins) {
  InputFixture f;
  f.input.HandleEvent(PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTX, static_cast<int16_t>(-0.575f * 32767.0f)));
  f.input.SetKeyHeld(KeyCode::D, true);
  f.Frame();  // keyboard 0.3 (default sensitivity 3), stick -0.5
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.5f, 1e-3f);
  // The raw value takes the key at its full 1.0, which outweighs the stick's 0.5, so raw and
  // smoothed can differ even in sign within one frame.
  EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 1.0f, 1e-3f);
  f.Frames(2);  // keyboard 0.9
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.9f, 1e-3f);
}

TEST(InputAxis, InvertFlipsTheWholeAxis) {
  InputMap map = InputMap::Defaults();
  for (AxisBinding& axis : map.Axes) axis.Invert = axis.Name == "Pitch";
  InputFixture f(std::move(map));
  f.input.SetKeyHeld(KeyCode::E, true);
  f.Frame();
  EXPECT_NEAR(Input::GetAxis("Pitch"), -0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Pitch"), -1.0f);
}

TEST(InputAxis, OverrideHoldsUntilTheNextOne) {
  InputFixture f;
  f.input.SetAxisOverride("Vertical", 0.7f);
  // No frame has run yet: an override can be read at once.
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.7f);
  f.input.SetKeyHeld(KeyCode::S, true);  // the script owns the axis now
  f.Frames(5);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.7f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.7f);
  f.input.SetAxisOverride("Vertical", -3.0f);  // clamped to the axis range
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -1.0f);
  f.input.ClearAxisOverride("Vertical");
  // S stayed held under the override, so the axis goes back to the key. The raw value is checked
  // because it does not depend on where the easing resumes.
  f.Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
}

TEST(InputAxis, EachPlayerReadsTheGamepadItChose) {
  InputFixture f;
  f.input.HandleEvent(PadAxisEvent(10, SDL_CONTROLLER_AXIS_LEFTX, 32767));   // gamepad 0: right
  f.input.HandleEvent(PadAxisEvent(11, SDL_CONTROLLER_AXIS_LEFTX, -32767));  // gamepad 1: left
  f.input.HandleEvent(PadButtonEvent(11, SDL_CONTROLLER_BUTTON_A, true));
  ASSERT_EQ(f.input.GamepadCount(), 2);
  f.input.SelectGamepad(0, 0);
  f.input.SelectGamepad(1, 1);
  f.input.SelectGamepad(2, 5);  // not connected: no gamepad at all
  f.Frame();

  EXPECT_NEAR(Input::GetAxis("Horizontal", 0), 1.0f, 1e-3f);
  EXPECT_NEAR(Input::GetAxis("Horizontal", 1), -1.0f, 1e-3f);
  EXPECT_NEAR(Input::GetAxis("Horizontal", 2), 0.0f, 1e-3f);
  // Player 2's missing gamepad reads 0, while player 3, having chosen nothing, gets the strongest
  // of them all. 1.0 and -1.0 are equally strong, and the first is kept.
  EXPECT_NEAR(Input::GetAxis("Horizontal", 3), 1.0f, 1e-3f);  // no choice: every gamepad
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.0f, 1e-3f);     // combined: the first stronger one
  EXPECT_FALSE(Input::GetButton("HandBrake", 0));
  EXPECT_TRUE(Input::GetButtonDown("HandBrake", 1));
  EXPECT_TRUE(Input::GetButtonDown("HandBrake"));

  // The keyboard drives every player.
  f.input.SetKeyHeld(KeyCode::Space, true);
  f.Frame();
  // Edges are kept per player: player 1 already held the button in the last frame, yet player 0
  // still gets a fresh press from the key.
  EXPECT_TRUE(Input::GetButtonDown("HandBrake", 0));
  EXPECT_TRUE(Input::GetButton("HandBrake", 2));
}

TEST(InputAxis, UnknownNamesReadZeroAndAreReportedOnce) {
  InputFixture f;
  LogCapture capture;
  for (int i = 0; i < 3; ++i) {
    f.Frame();
    EXPECT_EQ(Input::GetAxis("Nitro"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Nitro"), 0.0f);
    EXPECT_FALSE(Input::GetButtonDown("Horn"));
    EXPECT_FALSE(Input::GetButton("Horn"));
  }
  // Twelve reads over three frames leave two errors, one for each name, whichever call asked.
  ASSERT_EQ(capture.Errors().size(), 2u);
  EXPECT_TRUE(capture.Contains("\"Nitro\""));
  EXPECT_TRUE(capture.Contains("\"Horn\""));
}

TEST(InputAxis, NoInputModuleReadsNothing) {
  // No Input module is added, so the static calls have no instance to ask and must answer with
  // neutral values.
  Engine engine;
  EXPECT_EQ(Input::Current(), nullptr);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
  EXPECT_FALSE(Input::GetButton("HandBrake"));
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::IsMobilePlatform());
}

}  // namespace
}  // namespace sk
