// Recording a player's devices as a timeline: the SDL events a window hands to the input
// service, recorded and read back from the file, rebuild the same input state frame by frame
// (keys, smoothed axes, buttons, the mouse and fingers), at uneven frame lengths, on a desktop
// and on a mobile platform (where the mouse is a finger), gamepads included.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "InputTestSupport.h"
#include "engine/core/Time.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputTimeline.h"

namespace sk {
namespace {

using testing::FingerEvent;
using testing::InputFixture;
using testing::KeyEvent;
using testing::PadAxisEvent;
using testing::PadButtonEvent;
using testing::WindowEvent;

SDL_Event MouseMove(int x, int y, uint32_t which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event PadRemoved(int32_t instanceId) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = instanceId;
  return e;
}

SDL_Event MouseButton(bool down, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// What the game can read from the input service in one frame.
struct Seen {
  float Vertical, Horizontal, RawHorizontal;
  bool HandBrake, HandBrakeDown, KeyW, KeyWDown, F2Down;
  Vec2 Mouse;
  bool MouseHeld, MouseDown;
  std::vector<std::tuple<int, TouchPhase, float, float>> Touches;
  int Gamepads;
  bool operator==(const Seen&) const = default;
};

Seen Look(Input& in) {
  Seen s{in.Axis("Vertical"),    in.Axis("Horizontal"),      in.AxisRaw("Horizontal"),
         in.Button("HandBrake"), in.ButtonDown("HandBrake"), in.Key(KeyCode::W),
         in.KeyDown(KeyCode::W), in.KeyDown(KeyCode::F2),    in.Mouse(),
         in.MouseButton(0),      in.MouseButtonDown(0),      {}};
  for (const Touch& t : in.Touches()) s.Touches.emplace_back(t.FingerId, t.Phase, t.Position.x, t.Position.y);
  return s;
}

TEST(InputRecorder, ARecordedRunReadBackFromItsFileRebuildsTheSameInputFrameByFrame) {
  // Per frame, the events that arrived before it; frames of uneven length, as a display gives.
  const std::vector<std::vector<SDL_Event>> played = {
      {KeyEvent(true, SDLK_w)},
      {KeyEvent(true, SDLK_w, SDL_SCANCODE_W, true), MouseMove(400, 300)},  // a key repeat: nothing
      {KeyEvent(true, SDLK_d), KeyEvent(true, SDLK_SPACE), MouseButton(true, 410, 305)},
      {FingerEvent(SDL_FINGERDOWN, 77, 0.25f, 0.5f), FingerEvent(SDL_FINGERDOWN, 12, 0.7f, 0.1f)},
      {FingerEvent(SDL_FINGERMOTION, 77, 0.3333f, 0.55f), MouseMove(1, 2, SDL_TOUCH_MOUSEID)},  // SDL's echo
      {KeyEvent(false, SDLK_d), KeyEvent(false, SDLK_SPACE), FingerEvent(SDL_FINGERUP, 12, 0.7f, 0.1f)},
      {KeyEvent(true, SDLK_F2), KeyEvent(false, SDLK_F2), MouseButton(false, 420, 310), KeyEvent(true, 0x40000999)},
      {KeyEvent(true, SDLK_a), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080)},
      {FingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f), MouseButton(true, 50, 60)},
      {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
      {FingerEvent(SDL_FINGERUP, 77, 0.3f, 0.5f)},  // lost with the focus: nothing
      {PadAxisEvent(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000), PadButtonEvent(3, SDL_CONTROLLER_BUTTON_A, true)},
      {PadAxisEvent(3, SDL_CONTROLLER_AXIS_LEFTX, -31000), PadAxisEvent(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)},
      {PadButtonEvent(3, SDL_CONTROLLER_BUTTON_A, false), PadButtonEvent(9, SDL_CONTROLLER_BUTTON_A, true)},
      {PadRemoved(3)},
      {},
  };
  const double lengths[] = {0.016, 0.0171, 0.033, 0.0159, 0.05,  0.0167, 0.0166, 0.02,
                            0.017, 0.016,  0.016, 0.021,  0.019, 0.016,  0.03,   0.1};
  ASSERT_EQ(std::size(lengths), played.size());
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "desktop");
    InputRecorder recorder;
    std::vector<Seen> seen;
    {
      InputFixture window;
      window.input.SetMobilePlatform(mobile);
      for (size_t f = 0; f < played.size(); ++f) {
        const int64_t now = Engine::Clock().RealTimeNanos;
        for (const SDL_Event& e : played[f]) {
          recorder.Observe(e, window.input, now);
          window.input.HandleEvent(e);
        }
        const int64_t nanos = Time::ToNanos(lengths[f]);
        window.Frame(Time::ToSeconds(nanos));
        recorder.AddFrame(nanos);
        seen.push_back(Look(window.input));
      }
    }
    const std::string path = ::testing::TempDir() + "skidline-recorded.json";
    ASSERT_TRUE(recorder.Write(path, Json{{"any", "header"}}));
    auto timeline = InputTimeline::Load(path, InputMap::Defaults());
    std::remove(path.c_str());
    ASSERT_TRUE(timeline.has_value());
    EXPECT_EQ(timeline->Header(), (Json{{"any", "header"}}));
    EXPECT_EQ(timeline->HeaderLine(), 2);

    InputFixture replay;
    replay.input.SetMobilePlatform(mobile);
    for (size_t f = 0; f < played.size(); ++f) {
      ASSERT_TRUE(timeline->Apply(Time::ToSeconds(Engine::Clock().RealTimeNanos)));
      replay.Frame(Time::ToSeconds(recorder.Frames()[f]));
      EXPECT_TRUE(Look(replay.input) == seen[f]) << "frame " << f;
    }
    EXPECT_TRUE(timeline->Finished());
    EXPECT_EQ(replay.input.ScreenSize(), Vec2(1920.0f, 1080.0f));
  }
}

TEST(InputRecorder, AnUnwritableFileIsAnErrorNotASilentLoss) {
  InputRecorder recorder;
  EXPECT_FALSE(recorder.Write("/proc/skidline-cannot-be-here.json", Json::object()));
  EXPECT_FALSE(recorder.Write("/dev/full", Json::object()));
}

}  // namespace
}  // namespace sk
