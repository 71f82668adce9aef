// Named buttons and keys frame by frame: held, went-down and went-up edges, one-frame presses,
// taps shorter than a frame, SDL keyboard and gamepad events, focus loss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputTestSupport.h"

namespace sk {
namespace {

using testing::InputFixture;
using testing::KeyEvent;
using testing::PadButtonEvent;
using testing::WindowEvent;

// The three readings are compared as one value, so a failed check shows the whole frame. The tests
// fill it by position: held, down, up.
struct FrameState {
  bool Held, Down, Up;
  bool operator==(const FrameState&) const = default;
};

// gtest picks up this operator for its failure messages; without it the struct would be printed as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const FrameState& s) {
  return out << "{held " << s.Held << ", down " << s.Down << ", up " << s.Up << "}";
}

FrameState ButtonState(const char* name) {
  return {Input::GetButton(name), Input::GetButtonDown(name), Input::GetButtonUp(name)};
}

FrameState KeyState(KeyCode key) { return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)}; }

TEST(InputButton, EdgesFollowTheHeldStateFrameByFrame) {
  InputFixture f;
  // Scripted hold of HandBrake per frame, and what the frame must show.
  const std::vector<std::pair<bool, FrameState>> frames = {
      {false, {false, false, false}}, {true, {true, true, false}},   {true, {true, false, false}},
      {true, {true, false, false}},   {false, {false, false, true}}, {false, {false, false, false}},
      {true, {true, true, false}},    {false, {false, false, true}},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    // The scripted state takes effect in the Frame that follows, and the edges come from the
    // change since the frame before: false then true gives down, true then false gives up. The
    // last two rows are a hold of one frame, whose down and up land in neighbouring frames.
    f.input.SetButtonHeld("HandBrake", frames[i].first);
    f.Frame();
    EXPECT_EQ(ButtonState("HandBrake"), frames[i].second) << "frame " << i;
  }
}

TEST(InputButton, APressLastsExactlyOneFrame) {
  InputFixture f;
  f.Frame();
  f.input.PressButton("NextGear");
  f.input.PressKey(KeyCode::F2);
  f.Frame();
  EXPECT_EQ(ButtonState("NextGear"), (FrameState{true, true, false}));
  EXPECT_EQ(KeyState(KeyCode::F2), (FrameState{true, true, false}));
  EXPECT_TRUE(Input::AnyKeyDown());
  // Nothing releases the button or the key here: the press ends by itself, and its up edge falls
  // in the frame after the one that showed it held.
  f.Frame();
  EXPECT_EQ(ButtonState("NextGear"), (FrameState{false, false, true}));
  EXPECT_EQ(KeyState(KeyCode::F2), (FrameState{false, false, true}));
  EXPECT_FALSE(Input::AnyKeyDown());
  f.Frame();
  EXPECT_EQ(ButtonState("NextGear"), (FrameState{false, false, false}));
}

TEST(InputButton, KeysGamepadButtonsAndScriptsAllHoldTheSameButton) {
  InputFixture f;
  f.input.SetKeyHeld(KeyCode::LeftShift, true);
  f.Frame();
  EXPECT_TRUE(Input::GetButtonDown("NextGear"));
  // A second source joining does not make a second edge; the button is up once all let go.
  f.input.HandleEvent(PadButtonEvent(4, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true));
  f.Frame();
  EXPECT_EQ(ButtonState("NextGear"), (FrameState{true, false, false}));
  // The shoulder button still holds NextGear, so letting go of the key gives no up edge.
  f.input.SetKeyHeld(KeyCode::LeftShift, false);
  f.Frame();
  EXPECT_EQ(ButtonState("NextGear"), (FrameState{true, false, false}));
  f.input.HandleEvent(PadButtonEvent(4, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false));
  f.Frame();
  EXPECT_EQ(ButtonState("NextGear"), (FrameState{false, false, true}));
}

TEST(InputButton, SdlKeyboardEventsDriveKeysButtonsAndAxes) {
  InputFixture f;
  f.input.HandleEvent(KeyEvent(true, SDLK_w, SDL_SCANCODE_W));
  f.input.HandleEvent(KeyEvent(true, SDLK_SPACE, SDL_SCANCODE_SPACE));
  f.Frame();
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-5f);  // default sensitivity 3, 0.1 s frame
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  EXPECT_TRUE(Input::GetButtonDown("HandBrake"));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));

  // Auto-repeat is not a new press.
  f.input.HandleEvent(KeyEvent(true, SDLK_SPACE, SDL_SCANCODE_SPACE, true));
  f.Frame();
  EXPECT_EQ(ButtonState("HandBrake"), (FrameState{true, false, false}));
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.6f, 1e-5f);

  f.input.HandleEvent(KeyEvent(false, SDLK_w, SDL_SCANCODE_W));
  f.input.HandleEvent(KeyEvent(true, SDLK_DOWN, SDL_SCANCODE_DOWN));
  // W goes up and Down goes down between the same two frames, so Vertical reverses straight from
  // 0.6: it drops to 0 and takes one step of 3 * 0.1. Without the snap it would read 0.3.
  f.Frame();
  EXPECT_NEAR(Input::GetAxis("Vertical"), -0.3f, 1e-5f);  // snapped through 0
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
}

TEST(InputButton, ATapBetweenTwoFramesIsStillSeen) {
  InputFixture f;
  f.input.HandleEvent(KeyEvent(true, SDLK_KP_PLUS));
  f.input.HandleEvent(KeyEvent(false, SDLK_KP_PLUS));
  // The key is already up when this frame begins, yet the press is kept for the whole frame and
  // the release put off to the next, so both edges can be seen.
  f.Frame();
  EXPECT_EQ(KeyState(KeyCode::KeypadPlus), (FrameState{true, true, false}));
  f.Frame();
  EXPECT_EQ(KeyState(KeyCode::KeypadPlus), (FrameState{false, false, true}));
}

TEST(InputButton, KeysComeFromTheSymbolOrElseThePosition) {
  struct Case {
    SDL_Keycode Sym;
    SDL_Scancode Scancode;
    KeyCode Expected;
  };
  const Case cases[] = {
      {SDLK_F2, SDL_SCANCODE_F2, KeyCode::F2},
      {SDLK_n, SDL_SCANCODE_N, KeyCode::N},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KeyCode::KeypadMinus},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KeyCode::Escape},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, KeyCode::Return},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, KeyCode::Comma},
      {SDLK_5, SDL_SCANCODE_5, KeyCode::Digit5},
      {SDLK_z, SDL_SCANCODE_Y, KeyCode::Z},        // a German layout: the symbol decides
      {SDLK_UNKNOWN, SDL_SCANCODE_Q, KeyCode::Q},  // no symbol: the position decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KeyCodeName(c.Expected)));
    InputFixture f;
    f.input.HandleEvent(KeyEvent(true, c.Sym, c.Scancode));
    f.Frame();
    EXPECT_TRUE(Input::GetKeyDown(c.Expected));
  }
}

TEST(InputButton, KeyNamesReadBack) {
  // Going from code to name and back also shows that no two of these codes share a name, since one
  // would then read back as the other. The loop starts at 1, leaving out value 0.
  for (size_t i = 1; i < KeyCodeCount; ++i) {
    const KeyCode key = static_cast<KeyCode>(i);
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
  }
  EXPECT_EQ(KeyCodeFromName("KeypadPlus"), KeyCode::KeypadPlus);
  EXPECT_EQ(KeyCodeFromName("None"), std::nullopt);
  EXPECT_EQ(KeyCodeFromName("f2"), std::nullopt);  // names are exact
}

TEST(InputButton, MouseButtonsFromSdl) {
  InputFixture f;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 300;
  e.button.y = 200;
  f.input.HandleEvent(e);
  f.Frame();
  // The numbering differs from SDL's, where the right button is 3: here it is index 1. The
  // position comes from the button event itself, as no motion event was sent.
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::MousePosition(), Vec2(300.0f, 200.0f));
  EXPECT_EQ(Input::TouchCount(), 0);  // not a mobile platform

  // SDL's mouse copies of finger events are left out: fingers come as fingers.
  e.type = SDL_MOUSEMOTION;
  // SDL_Event is a union, so the motion fields share their storage with the button fields filled
  // in above and have to be written afresh.
  e.motion.which = SDL_TOUCH_MOUSEID;
  e.motion.x = 5;
  e.motion.y = 5;
  f.input.HandleEvent(e);
  EXPECT_EQ(Input::MousePosition(), Vec2(300.0f, 200.0f));
}

TEST(InputButton, LosingFocusLetsGoOfEverything) {
  InputFixture f;
  f.input.HandleEvent(KeyEvent(true, SDLK_SPACE));
  f.input.HandleEvent(PadButtonEvent(2, SDL_CONTROLLER_BUTTON_X, true));
  f.input.InjectTouch(0, TouchPhase::Began, 10, 10);
  f.Frame();
  // Both buttons must be held first, or the up edges checked below would have nothing to end.
  ASSERT_TRUE(Input::GetButton("HandBrake"));
  ASSERT_TRUE(Input::GetButton("Boost"));
  f.input.HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  // No key, button or finger release was sent; the loss of focus alone ends them all. The touch
  // stays listed for this one frame as Canceled, so the game can see it end, and is gone in the
  // next.
  f.Frame();
  EXPECT_TRUE(Input::GetButtonUp("HandBrake"));
  EXPECT_TRUE(Input::GetButtonUp("Boost"));
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Canceled);
  f.Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(InputButton, AGamepadThatGoesAwayReleasesItsButtons) {
  InputFixture f;
  f.input.HandleEvent(PadButtonEvent(6, SDL_CONTROLLER_BUTTON_A, true));
  f.Frame();
  ASSERT_TRUE(Input::GetButton("HandBrake"));
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // For a removal SDL puts the instance id in this field, so it has to match the 6 of the button
  // event above. With no button-up event sent, the release comes from the removal.
  removed.cdevice.which = 6;
  f.input.HandleEvent(removed);
  f.Frame();
  EXPECT_EQ(f.input.GamepadCount(), 0);
  EXPECT_TRUE(Input::GetButtonUp("HandBrake"));
}

}  // namespace
}  // namespace sk
