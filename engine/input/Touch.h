#pragma once
// One finger on the screen as the game sees it during a frame.
#include <utility>

#include "engine/core/Types.h"
#include "engine/scene/Reflect.h"

namespace sk {

enum class TouchPhase {
  Began,       // the finger went down since the previous frame
  Moved,       // it moved since the previous frame
  Stationary,  // it is down and did not move
  Ended,       // it was lifted; the touch is gone the frame after
  Canceled,    // the system took it away (focus lost); gone the frame after
};

struct Touch {
  // Small and stable while the finger is down; the lowest free number is given to a new finger.
  int FingerId = 0;
  // Screen pixels, y down.
  Vec2 Position{0.0f};
  // Movement since the previous frame, pixels.
  Vec2 DeltaPosition{0.0f};
  TouchPhase Phase = TouchPhase::Began;
};

template <>
struct EnumNames<TouchPhase> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, TouchPhase> Names[] = {{"Began", TouchPhase::Began},
                                                                 {"Moved", TouchPhase::Moved},
                                                                 {"Stationary", TouchPhase::Stationary},
                                                                 {"Ended", TouchPhase::Ended},
                                                                 {"Canceled", TouchPhase::Canceled}};
};

}  // namespace sk
