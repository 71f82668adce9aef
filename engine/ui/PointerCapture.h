#pragma once
// A full-screen layer drawn above every canvas (an advert) that takes the pointers while it
// covers the screen: the event system hands it the clicks and routes nothing to the canvases.
#include "engine/core/Types.h"

namespace sk {

class PointerCapture {
 public:
  virtual ~PointerCapture() = default;
  // True while it covers the screen.
  virtual bool CapturesPointers() const = 0;
  // A press and release (mouse button or finger) ended at this screen pixel (y down).
  virtual void CapturedClick(Vec2 screenPoint) = 0;
};

}  // namespace sk
