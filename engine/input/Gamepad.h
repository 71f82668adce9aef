#pragma once
// What the input module knows of one connected game controller: its buttons and axes as SDL
// last reported them. Buttons and axes are indexed by SDL_GameControllerButton and
// SDL_GameControllerAxis.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/input/DigitalState.h"

namespace sk {

struct Gamepad {
  int32_t InstanceId = -1;  // SDL_JoystickID, stable while connected
  std::string Name;
  // Opened by the input module (closed when it goes); null when someone else opened it.
  SDL_GameController* Device = nullptr;
  std::array<DigitalState, SDL_CONTROLLER_BUTTON_MAX> Buttons{};
  // Sticks −1..1 (y down positive), triggers 0..1.
  std::array<float, SDL_CONTROLLER_AXIS_MAX> Axes{};
};

}  // namespace sk
