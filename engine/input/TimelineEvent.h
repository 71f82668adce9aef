#pragma once
// One entry of an input timeline, checked and ready to apply.
#include <cstdint>
#include <string>

#include "engine/core/Types.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace sk {

struct TimelineEvent {
  enum class Kind {
    Axis,    // {"axis": name, "value": v}: the axis reads v until its next event
    Button,  // {"button": name, "held": b}
    Press,   // {"press": name}: the button is down for one frame
    Key,     // {"key": name}: the key is down for one frame
    Click,   // {"click": "Canvas/Path/To/Button"}: the UI element is pressed and released
    Touch,   // {"touch": {"id", "phase", "x", "y"}}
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
  Vec2 Position{0.0f};  // screen pixels, y down
};

}  // namespace sk
