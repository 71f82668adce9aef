#pragma once
// Scripted input for headless runs: a JSON array of events, each at "t" seconds of unscaled
// time since start-up, applied before the frame that begins at or after t:
//   [ {"t": 0.0, "axis": "Vertical", "value": 1.0},
//     {"t": 3.0, "button": "HandBrake", "held": true},
//     {"t": 4.0, "press": "NextGear"},
//     {"t": 5.0, "key": "F2"},
//     {"t": 6.0, "click": "Canvas/MainMenu/PlayButton"},
//     {"t": 7.0, "touch": {"id": 1, "phase": "began", "x": 100, "y": 300}} ]
// Names are checked against the input map and the key names when the file is read; an
// unknown name, a malformed entry or a touch that moves before it began is an error naming
// the file and the entry (counted from 0), and the run should not start.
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
  // Reads a timeline; throws LoadError naming `label` and the entry.
  static InputTimeline FromJson(const Json& events, const std::string& label, const InputMap& map);

  void SetClickHandler(ClickHandler handler) { click_ = std::move(handler); }

  // Applies, in time order, every event not yet applied whose time has come at
  // `realTimeSeconds` (the unscaled time at which the coming frame begins). Call it before
  // each Engine::Frame. False, after an error line, when an event could not be applied (a
  // click with nothing to click); the run should stop then, and later calls apply nothing.
  bool Apply(double realTimeSeconds, Input& input);
  // The same on the engine's input module (an error when there is none).
  bool Apply(double realTimeSeconds);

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
};

}  // namespace sk
