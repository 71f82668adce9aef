#pragma once
// One pointer's event as a UI element hears it: which pointer (the mouse, a finger, a
// scripted click), where it is and where it went down.
#include "engine/core/Types.h"

namespace sk {

class GameObject;

struct PointerEvent {
  int PointerId = 0;         // EventSystem::MousePointer, a finger id (0, 1, ...), or ScriptedPointer
  Vec2 Position{0.0f};       // screen pixels, y down
  Vec2 PressPosition{0.0f};  // where it went down
  Vec2 Delta{0.0f};          // movement since the previous event of this pointer
  bool Dragging = false;
  GameObject* Hit = nullptr;  // the topmost element under the pointer (valid during the call)
};

}  // namespace sk
