#pragma once
// A timeline played into a window as a player would play it: its keys, mouse and fingers
// become SDL events on the window's queue, so that everything reading the queue (the input
// service, a recorder) sees them as it sees a player's; entries that name an input rather
// than a device (axis, button, press, click) are applied directly and handed on.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/input/InputTimeline.h"

namespace sk {
class Input;
}

class SdlEventScript {
 public:
  using NamedSink = std::function<void(const sk::TimelineEvent&)>;

  explicit SdlEventScript(sk::InputTimeline timeline) : timeline_(std::move(timeline)) {}

  // Before the window's events are polled for the frame that begins at `nowNanos` (unscaled
  // time since start-up): pushes what is due. False, after an error line, when an entry could
  // not be applied; the run should stop.
  bool Pump(int64_t nowNanos, sk::Input& input, const NamedSink& named);
  // The timeline, for its click and screen handlers.
  sk::InputTimeline& Timeline() { return timeline_; }

 private:
  void PushKey(sk::KeyCode key, bool down);
  void PushMouse(const sk::TimelineEvent& e);
  void PushTouch(const sk::TimelineEvent& e, const sk::Input& input);

  sk::InputTimeline timeline_;
  size_t next_ = 0;
  std::vector<sk::KeyCode> releaseNext_;  // keys pressed for one frame
};
