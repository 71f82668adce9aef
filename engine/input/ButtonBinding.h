#pragma once
// A named button of the input map ("HandBrake", "NextGear"): held while any of its keys,
// mouse buttons or gamepad buttons is held.
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"

namespace sk {

struct ButtonBinding {
  std::string Name;
  std::vector<KeyCode> Keys;
  std::vector<int> MouseButtons;    // 0 left, 1 right, 2 middle, 3 and 4 the side buttons
  std::vector<int> GamepadButtons;  // SDL_GameControllerButton ("a", "rightshoulder", "dpup", ...)

  bool operator==(const ButtonBinding&) const = default;
};

}  // namespace sk
