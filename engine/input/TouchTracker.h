#pragma once
// The fingers on the screen: events arrive between frames (from SDL, from a script, or from
// the mouse on a mobile platform) and each frame sees every finger once, with its phase and
// its movement since the previous frame. A finger that went down and up between two frames
// is still seen: Began in one frame, Ended in the next.
#include <vector>

#include "engine/input/Touch.h"

namespace sk {

class TouchTracker {
 public:
  // A finger went down. For an id that is already down this is a move.
  void Begin(int id, Vec2 position);
  // False for an id that is not down.
  bool Move(int id, Vec2 position);
  bool End(int id, Vec2 position, bool canceled);
  // Every finger that is down ends as canceled (the window lost focus).
  void CancelAll();
  // Down and not yet lifted.
  bool IsDown(int id) const;
  // The lowest id no finger uses, for a new finger.
  int FreeId() const;

  // The start of a frame: fingers lifted in the previous frame go, the rest get their phase.
  void Advance();
  // This frame's touches, in the order their fingers went down.
  const std::vector<Touch>& Frame() const { return frame_; }

 private:
  struct Track {
    int Id = 0;
    Vec2 Position{0.0f};       // latest reported
    Vec2 FramePosition{0.0f};  // as the previous frame saw it
    bool BeganPending = true;  // not yet seen by a frame
    bool EndPending = false;   // lifted, not yet seen by a frame
    bool Canceled = false;
    bool Gone = false;  // its last frame (Ended/Canceled) has been shown
  };
  Track* Find(int id);
  const Track* Find(int id) const;

  std::vector<Track> tracks_;
  std::vector<Touch> frame_;
};

}  // namespace sk
