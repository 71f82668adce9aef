/*
 * Turns touch events that arrive at any moment into one list of touches per frame. Begin, Move,
 * End and CancelAll only edit the tracks; Advance reads them, gives each finger its phase and
 * fills the list that Frame returns. A lifted finger is first marked as ending, then shown once
 * more and marked Gone, and the following Advance erases it.
 */
#include "engine/input/TouchTracker.h"

#include <algorithm>

namespace sk {

// Gone tracks are skipped, so an id pressed again after its last frame gets a new track, and
// Advance erases the old one before it builds the next list.
TouchTracker::Track* TouchTracker::Find(int id) {
  for (Track& t : tracks_)
    if (t.Id == id && !t.Gone) return &t;
  return nullptr;
}

const TouchTracker::Track* TouchTracker::Find(int id) const { return const_cast<TouchTracker*>(this)->Find(id); }

void TouchTracker::Begin(int id, Vec2 position) {
  if (Track* t = Find(id)) {
    // Down again before a frame saw it lifted: the finger simply stays down.
    t->EndPending = false;
    t->Canceled = false;
    t->Position = position;
    return;
  }
  Track t;
  t.Id = id;
  t.Position = position;
  t.FramePosition = position;
  tracks_.push_back(t);
}

bool TouchTracker::Move(int id, Vec2 position) {
  Track* t = Find(id);
  if (!t || t->EndPending) return false;
  t->Position = position;
  return true;
}

bool TouchTracker::End(int id, Vec2 position, bool canceled) {
  Track* t = Find(id);
  if (!t || t->EndPending) return false;
  t->Position = position;
  t->EndPending = true;
  t->Canceled = canceled;
  return true;
}

void TouchTracker::CancelAll() {
  for (Track& t : tracks_)
    if (!t.Gone && !t.EndPending) {
      t.EndPending = true;
      t.Canceled = true;
    }
}

bool TouchTracker::IsDown(int id) const {
  const Track* t = Find(id);
  return t && !t->EndPending;
}

// Gone tracks keep their ids taken until the next Advance. With ids 0 and 2 tracked the result is
// 1.
int TouchTracker::FreeId() const {
  int id = 0;
  while (std::any_of(tracks_.begin(), tracks_.end(), [id](const Track& t) { return t.Id == id; })) ++id;
  return id;
}

void TouchTracker::Advance() {
  std::erase_if(tracks_, [](const Track& t) { return t.Gone; });
  frame_.clear();
  for (Track& t : tracks_) {
    Touch touch;
    touch.FingerId = t.Id;
    touch.Position = t.Position;
    if (t.BeganPending) {
      // A finger lifted before its first frame shows Began now and ends in the next frame.
      touch.Phase = TouchPhase::Began;
      t.BeganPending = false;
    } else {
      touch.DeltaPosition = t.Position - t.FramePosition;
      if (t.EndPending) {
        touch.Phase = t.Canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        t.Gone = true;
      } else {
        touch.Phase = touch.DeltaPosition == Vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
      }
    }
    t.FramePosition = t.Position;
    frame_.push_back(touch);
  }
}

}  // namespace sk
