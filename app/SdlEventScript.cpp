#include "SdlEventScript.h"

#include <SDL.h>

#include "engine/input/Input.h"

namespace {

// The physical key of one of ours (the symbol is left unknown, so no keyboard layout comes in
// between; the input service falls back to the position).
SDL_Scancode ScancodeOf(sk::KeyCode key) {
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
    if (sk::KeyCodeFromSdlScancode(code) == key) return static_cast<SDL_Scancode>(code);
  return SDL_SCANCODE_UNKNOWN;
}

uint8_t SdlMouseButton(int button) {
  static constexpr uint8_t Buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1,
                                        SDL_BUTTON_X2};
  return Buttons[button];
}

}  // namespace

bool SdlEventScript::Pump(int64_t nowNanos, sk::Input& input, const NamedSink& named) {
  for (sk::KeyCode key : releaseNext_) PushKey(key, false);
  releaseNext_.clear();
  // The same tolerance as the headless runner: a frame meant to begin at t may begin a few
  // nanoseconds before it.
  constexpr int64_t FrameClockTolerance = 1000;
  const auto& events = timeline_.Events();
  using Kind = sk::TimelineEvent::Kind;
  while (next_ < events.size() && events[next_].TimeNanos <= nowNanos + FrameClockTolerance) {
    sk::TimelineEvent e = events[next_++];
    switch (e.Type) {
      case Kind::Key:
        PushKey(e.Key, true);
        releaseNext_.push_back(e.Key);
        break;
      case Kind::KeyHeld:
        PushKey(e.Key, e.Held);
        break;
      case Kind::Mouse:
        PushMouse(e);
        break;
      case Kind::Touch:
        PushTouch(e, input);
        break;
      case Kind::FocusLost: {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
        break;
      }
      case Kind::PadButton: {
        SDL_Event event{};
        event.type = e.Held ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.which = e.PadId;
        event.cbutton.button = static_cast<uint8_t>(e.PadControl);
        event.cbutton.state = e.Held ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
        break;
      }
      case Kind::PadAxis: {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.which = e.PadId;
        event.caxis.axis = static_cast<uint8_t>(e.PadControl);
        event.caxis.value = static_cast<int16_t>(e.PadValue);
        SDL_PushEvent(&event);
        break;
      }
      default:
        // Named input (and a scripted gamepad's arrival or departure, which has no device
        // behind it to open): the game gets it as a script gives it.
        if (!timeline_.ApplyEvent(e, input)) return false;
        e.TimeNanos = nowNanos;
        if (named) named(e);
        break;
    }
  }
  return true;
}

void SdlEventScript::PushKey(sk::KeyCode key, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = ScancodeOf(key);
  event.key.keysym.sym = SDLK_UNKNOWN;
  SDL_PushEvent(&event);
}

void SdlEventScript::PushMouse(const sk::TimelineEvent& e) {
  SDL_Event event{};
  const int x = static_cast<int>(e.Position.x), y = static_cast<int>(e.Position.y);
  if (e.MouseButton < 0) {
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
  } else {
    event.type = e.Held ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SdlMouseButton(e.MouseButton);
    event.button.state = e.Held ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
  }
  SDL_PushEvent(&event);
}

void SdlEventScript::PushTouch(const sk::TimelineEvent& e, const sk::Input& input) {
  // A touch screen reports fingers in 0..1 of the window.
  const sk::Vec2 screen = input.ScreenSize();
  SDL_Event event{};
  event.type = e.Phase == sk::TouchPhase::Began                                          ? SDL_FINGERDOWN
               : e.Phase == sk::TouchPhase::Ended || e.Phase == sk::TouchPhase::Canceled ? SDL_FINGERUP
                                                                                         : SDL_FINGERMOTION;
  event.tfinger.touchId = 1;
  event.tfinger.fingerId = e.TouchId;
  event.tfinger.x = e.Position.x / screen.x;
  event.tfinger.y = e.Position.y / screen.y;
  event.tfinger.pressure = 1.0f;
  SDL_PushEvent(&event);
}
