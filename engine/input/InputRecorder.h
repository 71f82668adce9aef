#pragma once
// What a player does in a window, kept as an input timeline that replays it: each device event
// the window loop hands to the input service becomes a timeline entry at the moment the coming
// frame begins (the unscaled time since start-up, in whole nanoseconds, as the frame clock
// counts it), so that the entries, applied before the same frames, rebuild the same state:
//   key down / up            {"key": name, "held": b}
//   mouse moves and buttons  {"mouse": {"x", "y"[, "button", "held"]}}   (pixels, y down)
//   fingers                  {"touch": {"id", "phase", "x", "y"}}        (our finger ids)
//   focus lost, resize       {"focus": "lost"}, {"screen": {"width", "height"}}
//   gamepads                 {"pad": {"id", "added" | "removed" | "button"+"held" | "axis"+"value"}}
// Input the game got by name rather than from a device (a scripted axis, button, press or
// click) is kept as that named entry. The length of every frame is kept too; a runner writes
// both, with its own header, as one file (Write).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/TimelineEvent.h"
#include "engine/scene/Reflect.h"

union SDL_Event;

namespace sk {

class Input;

class InputRecorder {
 public:
  // One device event, seen before `input` handles it (it tells which finger id a new finger
  // will get). `nowNanos` is the unscaled time at which the coming frame begins. Events the
  // game does not read (a key it has no code for, a repeat, a finger SDL made from the mouse)
  // are left out, as the input service leaves them out.
  void Observe(const SDL_Event& event, const Input& input, int64_t nowNanos);
  // An entry the game got by name (an axis, button, press or click of a script).
  void Add(TimelineEvent event);
  // The frame that just ran lasted this long.
  void AddFrame(int64_t nanos) { frames_.push_back(nanos); }

  const std::vector<TimelineEvent>& Events() const { return events_; }
  const std::vector<int64_t>& Frames() const { return frames_; }

  // Writes [{"recording": header}, entry, entry, ...] with one entry a line (an error names a
  // line a reader can find). False, after an error line, when the file cannot be written.
  bool Write(const std::string& path, const Json& header) const;

 private:
  void Push(TimelineEvent event, int64_t nowNanos);

  std::vector<TimelineEvent> events_;
  std::vector<int64_t> frames_;
};

}  // namespace sk
