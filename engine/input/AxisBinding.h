#pragma once
// A named axis of the input map ("Vertical", "Horizontal"): what drives it and how its value
// is smoothed. Keys and buttons pull it to +1 or −1 and it ramps there at Sensitivity and back
// to 0 at Gravity units per second; gamepad sticks and triggers give their value directly.
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"

namespace sk {

struct AxisBinding {
  // One gamepad axis feeding this one. Axis is an SDL_GameControllerAxis ("leftx",
  // "lefty", "righttrigger", ...). Sticks read −1..1 (y down positive), triggers 0..1.
  struct GamepadAxis {
    int Axis = -1;
    bool Invert = false;
    bool operator==(const GamepadAxis&) const = default;
  };

  std::string Name;
  std::vector<KeyCode> PositiveKeys;
  std::vector<KeyCode> NegativeKeys;
  std::vector<int> PositiveMouseButtons;  // 0 left, 1 right, 2 middle, 3 and 4 the side buttons
  std::vector<int> NegativeMouseButtons;
  std::vector<int> PositiveGamepadButtons;  // SDL_GameControllerButton
  std::vector<int> NegativeGamepadButtons;
  std::vector<GamepadAxis> GamepadAxes;
  // Gamepad readings below this magnitude count as 0; the rest is rescaled to reach 1.
  float DeadZone = 0.15f;
  // Units per second back toward 0 when no key or button of the axis is held.
  float Gravity = 3.0f;
  // Units per second toward ±1 while one is held.
  float Sensitivity = 3.0f;
  // Reversing (right held while the value is still left) starts from 0 at once.
  bool Snap = true;
  // Flips the whole axis.
  bool Invert = false;

  bool operator==(const AxisBinding&) const = default;
};

}  // namespace sk
