#pragma once
// Scripted input for headless runs: a JSON array of events, each at "t" seconds of unscaled
// time since start-up, applied before the frame that begins at or after t:
//   [ {"t": 0.0, "axis": "Vertical", "value": 1.0},
//     {"t": 3.0, "button": "HandBrake", "held": true},
//     {"t": 4.0, "press": "NextGear"},
//     {"t": 5.0, "key": "F2"},
//     {"t": 6.0, "click": "Canvas/MainMenu/PlayButton"},
//     {"t": 7.0, "touch": {"id": 1, "phase": "began", "x": 100, "y": 300}} ]
// A recording of a played run (InputRecorder) adds the devices as the player worked them:
//     {"t": 0.5, "key": "W", "held": true}            the key goes down (false: up)
//     {"t": 0.9, "mouse": {"x": 640, "y": 300}}        the pointer moves
//     {"t": 1.0, "mouse": {"x": 640, "y": 300, "button": 0, "held": true}}
//     {"t": 2.0, "focus": "lost"}                      every key, button and finger lets go
//     {"t": 3.0, "screen": {"width": 1920, "height": 1080}}
//     {"t": 4.0, "pad": {"id": 0, "added": true}}          a gamepad (SDL's instance id)
//     {"t": 4.1, "pad": {"id": 0, "button": "a", "held": true}}
//     {"t": 4.2, "pad": {"id": 0, "axis": "leftx", "value": -12000}}   SDL's raw reading
// and may begin with a header entry {"recording": {...}}, which the timeline keeps unread for
// the runner (it says how the run started).
// Names are checked against the input map and the key names when the file is read; an
// unknown name, a malformed entry or a touch that moves before it began is an error naming
// the file and the entry (counted from 0), and, for a file, the line it begins on; the run
// should not start.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputMap.h"
#include "engine/input/TimelineEvent.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Input;

class InputTimeline {
 public:
  // Clicks a UI element by its path; false when there is none that can be clicked.
  using ClickHandler = std::function<bool(const std::string& path)>;

  // Reads a timeline file; nothing (after an error line) when it cannot be used.
  static std::optional<InputTimeline> Load(const std::string& path, const InputMap& map);
  // Reads a timeline; throws LoadError naming `label`, the entry and, when `lines` holds the
  // first line of each entry, its line.
  static InputTimeline FromJson(const Json& events, const std::string& label, const InputMap& map,
                                const std::vector<int>& lines = {});
  // The line (from 1) on which each entry of a timeline's text begins.
  static std::vector<int> EntryLines(const std::string& text);

  void SetClickHandler(ClickHandler handler) { click_ = std::move(handler); }
  // Told when a recorded window resize is applied (the screen the game draws to follows it).
  void SetScreenHandler(std::function<void(int width, int height)> handler) { screen_ = std::move(handler); }

  // A recording's header entry ({"recording": {...}}), null for a hand-written timeline, and
  // the line it begins on (0 when unknown).
  const Json& Header() const { return header_; }
  int HeaderLine() const { return headerLine_; }

  // Applies, in time order, every event not yet applied whose time has come at
  // `realTimeSeconds` (the unscaled time at which the coming frame begins). Call it before
  // each Engine::Frame. False, after an error line, when an event could not be applied (a
  // click with nothing to click); the run should stop then, and later calls apply nothing.
  bool Apply(double realTimeSeconds, Input& input);
  // The same on the engine's input module (an error when there is none).
  bool Apply(double realTimeSeconds);

  // Applies one event now, whatever its time (a runner that feeds some events another way).
  bool ApplyEvent(const TimelineEvent& event, Input& input) { return ApplyOne(event, input); }

  bool Finished() const { return next_ >= events_.size(); }
  bool Failed() const { return failed_; }
  size_t AppliedCount() const { return next_; }
  const std::vector<TimelineEvent>& Events() const { return events_; }
  const std::string& Label() const { return label_; }

 private:
  bool ApplyOne(const TimelineEvent& event, Input& input);

  std::string label_;
  std::vector<TimelineEvent> events_;  // in time order; equal times keep the file's order
  size_t next_ = 0;
  bool failed_ = false;
  ClickHandler click_;
  std::function<void(int, int)> screen_;
  Json header_;
  int headerLine_ = 0;
};

}  // namespace sk
