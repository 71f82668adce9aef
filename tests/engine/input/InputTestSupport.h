/*
 * Gives the input tests an engine they step one frame at a time, and builders for the SDL events
 * they feed it. A test passes input in through `input`, by direct calls or as a built event to
 * HandleEvent, then calls Frame and reads the outcome from Input's static getters. Each builder
 * zeroes the whole event first, so fields it does not set, such as the timestamp, read as 0.
 */
#pragma once
// An engine with an input module on the built-in map, frames of a chosen length, and SDL
// events built the way the window loop would receive them.
#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace sk::testing {

class InputFixture {
 public:
  explicit InputFixture(InputMap map = InputMap::Defaults()) : input(engine.AddModule<Input>(std::move(map))) {}

  void Frame(double seconds = FrameSeconds) { engine.Frame(seconds); }
  void Frames(int count, double seconds = FrameSeconds) {
    for (int i = 0; i < count; ++i) engine.Frame(seconds);
  }

  static constexpr double FrameSeconds = 0.1;

  // Must stay declared before `input`: members are initialised in declaration order, and `input`
  // is bound to the module that engine.AddModule returns.
  Engine engine;
  Input& input;
};

inline SDL_Event KeyEvent(bool down, SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN,
                          bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  return e;
}

inline SDL_Event PadButtonEvent(int32_t instanceId, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = instanceId;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

inline SDL_Event PadAxisEvent(int32_t instanceId, SDL_GameControllerAxis axis, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = instanceId;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

// x and y are fractions of the window, not pixels: 0.5, 0.25 in a 1280 by 720 window is pixel
// (640, 180).
inline SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

inline SDL_Event WindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

}  // namespace sk::testing
