#pragma once
// What a component of a UI element implements to hear pointers. The event system finds the
// topmost element that catches pointers under a pointer and hands each event to the handlers
// of the first object, from that element up through its parents, that has any (a button's
// label hands its clicks to the button).
//
//   enter / exit   the pointer came over / left the object (a finger: when it touches and
//                  lifts as well as when it slides)
//   down / up      it went down on the object / came up again (up goes to the object that
//                  heard down, wherever the pointer is then)
//   click          down and up on the same object, unless a drag took the pointer over
//   drag           after the pointer moved EventSystem::DragThreshold pixels while down, to
//                  the first object (from the one pressed, up) whose handler WantsDrag; if
//                  that is not the pressed object, the press is given up (up, no click)
#include "engine/ui/PointerEvent.h"

namespace sk {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void HandlePointerEnter(const PointerEvent&) {}
  virtual void HandlePointerExit(const PointerEvent&) {}
  virtual void HandlePointerDown(const PointerEvent&) {}
  virtual void HandlePointerUp(const PointerEvent&) {}
  virtual void HandlePointerClick(const PointerEvent&) {}
  // True for handlers that follow drags (sliders, a view rotated by dragging).
  virtual bool WantsDrag() const { return false; }
  virtual void HandleBeginDrag(const PointerEvent&) {}
  virtual void HandleDrag(const PointerEvent&) {}
  virtual void HandleEndDrag(const PointerEvent&) {}
};

}  // namespace sk
