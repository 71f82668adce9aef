#pragma once
// One entry of an input timeline, checked and ready to apply, and written back as the same
// entry (the recorder writes what a player did in this form).
#include <cstdint>
#include <string>

#include "engine/core/Types.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/scene/Reflect.h"

namespace sk {

struct TimelineEvent {
  enum class Kind {
    Axis,    // {"axis": name, "value": v}: the axis reads v until its next event
    Button,  // {"button": name, "held": b}
    Press,   // {"press": name}: the button is down for one frame
    Key,     // {"key": name}: the key is down for one frame
    Click,   // {"click": "Canvas/Path/To/Button"}: the UI element is pressed and released
    Touch,   // {"touch": {"id", "phase", "x", "y"}}
    // What a recording of a played run adds: devices as the player worked them.
    KeyHeld,    // {"key": name, "held": b}: the key goes down or up, as a player's finger does
    Mouse,      // {"mouse": {"x", "y"}} moves; with "button" and "held" a button goes down or up
    FocusLost,  // {"focus": "lost"}: the window lost focus; every key, button and finger lets go
    Screen,     // {"screen": {"width", "height"}}: the window was resized (pixels)
    // A gamepad, by its SDL instance id, with SDL's names of buttons and axes ("a", "leftx"):
    PadAdded,    // {"pad": {"id", "added": true}}
    PadRemoved,  // {"pad": {"id", "removed": true}}
    PadButton,   // {"pad": {"id", "button": "a", "held": b}}
    PadAxis,     // {"pad": {"id", "axis": "leftx", "value": -32768 … 32767}} as SDL reports it
  };

  Kind Type = Kind::Axis;
  double Time = 0.0;  // seconds of unscaled time since start-up
  int64_t TimeNanos = 0;
  size_t Entry = 0;    // index in the file's array, from 0
  std::string Name;    // axis, button or UI path
  float Value = 0.0f;  // Axis
  bool Held = false;   // Button
  KeyCode Key = KeyCode::None;
  int TouchId = 0;
  TouchPhase Phase = TouchPhase::Began;
  Vec2 Position{0.0f};   // screen pixels, y down (Touch, Mouse)
  int MouseButton = -1;  // Mouse: 0 left, 1 right, 2 middle; -1 a move only
  int Width = 0;         // Screen
  int Height = 0;
  int32_t PadId = 0;   // Pad*: SDL's instance id of the gamepad
  int PadControl = 0;  // PadButton: SDL_GameControllerButton; PadAxis: SDL_GameControllerAxis
  int PadValue = 0;    // PadAxis: SDL's raw reading

  // The entry as a timeline file holds it.
  Json ToJson() const;
};

}  // namespace sk
