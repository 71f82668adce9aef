/*
 * Reads a list of timed input events and feeds them to the input service as time passes. Load
 * reads the text, EntryLines finds the line of each entry, and FromJson parses the entries, sorts
 * them by time and checks the touches in that order. Apply then walks the sorted list with next_
 * and hands the events that are due to ApplyOne. A bad entry rejects the whole timeline at load; a
 * failure while applying sets failed_, and from then on nothing more is applied.
 */
#include "engine/input/InputTimeline.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"
#include "engine/input/Input.h"

namespace sk {

namespace {

// The frame clock counts whole nanoseconds, so a frame meant to begin exactly at t may begin
// a few nanoseconds before it; it still counts as beginning at t.
constexpr int64_t FrameClockTolerance = 1000;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Checks one entry and words its errors. It refers to the JSON and does not copy it, so the array
// must outlive the parser.
class EntryParser {
 public:
  EntryParser(const Json& entry, const std::string& label, size_t index) : entry_(entry) {
    where_ = fmt::format("{0}: entry {1}", label, index);
    if (!entry_.is_object()) Fail("expected an object with \"t\" and one event");
  }

  [[noreturn]] void Fail(const std::string& message) const { throw LoadError(where_ + ": " + message); }

  // Once "t" is known the message says it too, to find the line in a long file.
  void SetTime(double t) { where_ += fmt::format(" (t {0})", t); }

  // The text in what is the hint shown when the field is missing, for example: needs "t" (seconds
  // since start-up).
  const Json& Get(const Json& object, const char* field, const char* what) const {
    auto it = object.find(field);
    if (it == object.end()) Fail(fmt::format("needs \"{0}\" ({1})", field, what));
    return *it;
  }

  std::string Text(const Json& value, const char* field) const {
    if (!value.is_string() || value.get<std::string>().empty()) Fail(fmt::format("\"{0}\": expected a name", field));
    return value.get<std::string>();
  }

  double Number(const Json& value, const char* field) const {
    if (!value.is_number()) Fail(fmt::format("\"{0}\": expected a number", field));
    const double v = value.get<double>();
    // Stops NaN and infinity here, because a NaN would slip through tests such as value < -1.0 ||
    // value > 1.0, where both sides are false.
    if (!std::isfinite(v)) Fail(fmt::format("\"{0}\": expected a finite number", field));
    return v;
  }

  void OnlyFields(const Json& object, std::initializer_list<std::string_view> allowed, const char* inside) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
      bool known = false;
      for (std::string_view name : allowed) known = known || it.key() == name;
      if (!known) Fail(fmt::format("unknown field \"{0}\"{1}", it.key(), inside));
    }
  }

  const Json& Entry() const { return entry_; }

 private:
  const Json& entry_;
  std::string where_;
};

// What the touches of a timeline do, checked in time order: a finger must be down to move
// or lift, and up to go down.
class TouchCheck {
 public:
  // Moves one finger's state on by one event and fills in a position the file left out. Events
  // must come in time order, since down_ holds what is true just before this one. A "began" at
  // (100, 200) followed by "ended" without x and y gives the end the position (100, 200).
  void Check(TimelineEvent& e, const EntryParser& parser, bool hasPosition) {
    auto it = down_.find(e.TouchId);
    const bool isDown = it != down_.end();
    if (e.Phase == TouchPhase::Began) {
      if (isDown) parser.Fail(fmt::format("touch {0} began while it is already down", e.TouchId));
      down_[e.TouchId] = e.Position;
      return;
    }
    if (!isDown)
      parser.Fail(fmt::format("touch {0} is not down (no \"began\" before this \"{1}\")", e.TouchId,
                              Lower(EnumNames<TouchPhase>::Names[static_cast<size_t>(e.Phase)].first)));
    if (!hasPosition) e.Position = it->second;
    // The finger is lifted, so its id is free for a new "began"; otherwise this position becomes
    // the one a later event without x and y inherits.
    if (e.Phase == TouchPhase::Ended || e.Phase == TouchPhase::Canceled)
      down_.erase(it);
    else
      it->second = e.Position;
  }

 private:
  std::map<int, Vec2> down_;
};

bool Flag(const EntryParser& p, const Json& object, const char* field) {
  const Json& value = p.Get(object, field, "true or false");
  if (!value.is_boolean()) p.Fail(fmt::format("\"{0}\": expected true or false", field));
  return value.get<bool>();
}

// {"pad": {"id", and one of "added", "removed", "button" with "held", "axis" with "value"}}.
void ParsePad(const EntryParser& p, const Json& pad, TimelineEvent& e) {
  if (!pad.is_object()) p.Fail("\"pad\": expected {\"id\", ...}");
  p.OnlyFields(pad, {"id", "added", "removed", "button", "held", "axis", "value"}, " in \"pad\"");
  const Json& id = p.Get(pad, "id", "the gamepad's instance id");
  // Read as int64_t so that a number too big for int32_t is caught by the range test instead of
  // being cut down first.
  if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() > 1'000'000)
    p.Fail("\"id\": expected a gamepad's instance id from 0");
  e.PadId = id.get<int32_t>();
  if (pad.contains("added") || pad.contains("removed")) {
    const char* which = pad.contains("added") ? "added" : "removed";
    // Two fields means "id" and this one; with "added" and "removed" together the size is 3 and
    // the entry is refused.
    if (pad.size() != 2 || pad[which] != true) p.Fail(fmt::format("\"pad\": \"{0}\": expected true alone", which));
    e.Type = pad.contains("added") ? TimelineEvent::Kind::PadAdded : TimelineEvent::Kind::PadRemoved;
  } else if (pad.contains("button")) {
    e.Type = TimelineEvent::Kind::PadButton;
    e.Name = p.Text(pad["button"], "button");
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(e.Name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) p.Fail(fmt::format("unknown gamepad button \"{0}\"", e.Name));
    e.PadControl = button;
    e.Held = Flag(p, pad, "held");
  } else if (pad.contains("axis")) {
    e.Type = TimelineEvent::Kind::PadAxis;
    e.Name = p.Text(pad["axis"], "axis");
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(e.Name.c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) p.Fail(fmt::format("unknown gamepad axis \"{0}\"", e.Name));
    e.PadControl = axis;
    const Json& value = p.Get(pad, "value", "-32768 to 32767");
    // The range of the int16_t that ApplyOne casts to, so the cast there changes nothing.
    if (!value.is_number_integer() || value.get<int64_t>() < -32768 || value.get<int64_t>() > 32767)
      p.Fail("\"value\": expected a whole number from -32768 to 32767");
    e.PadValue = value.get<int>();
  } else {
    p.Fail("\"pad\": needs \"added\", \"removed\", \"button\" or \"axis\"");
  }
}

// Fills a TimelineEvent from one entry. "t" is read first so that later errors can name it.
// hasPosition is written just for a touch entry and tells TouchCheck whether the file gave x and
// y; the caller must start it at false.
TimelineEvent ParseEntry(EntryParser& p, size_t index, const InputMap& map, bool& hasPosition) {
  const Json& entry = p.Entry();
  TimelineEvent e;
  e.Entry = index;
  e.Time = p.Number(p.Get(entry, "t", "seconds since start-up"), "t");
  if (e.Time < 0.0) p.Fail("\"t\" must not be negative");
  e.TimeNanos = Time::ToNanos(e.Time);
  p.SetTime(e.Time);

  static constexpr const char* Kinds[] = {"axis",  "button", "press", "key",    "click",
                                          "touch", "mouse",  "focus", "screen", "pad"};
  const char* kind = nullptr;
  // The search goes on after a match, so a second kind in the same entry is found. A gamepad's
  // "button" is nested inside "pad" and does not count as a kind here.
  for (const char* k : Kinds)
    if (entry.contains(k)) {
      if (kind) p.Fail(fmt::format("has both \"{0}\" and \"{1}\"; one event per entry", kind, k));
      kind = k;
    }
  if (!kind)
    p.Fail(
        "needs one of \"axis\", \"button\", \"press\", \"key\", \"click\", \"touch\", \"mouse\", \"focus\", "
        "\"screen\" or \"pad\"");
  const std::string what = kind;

  // Each branch lists its own fields, so "held" beside "press" is an error. Reading the entry by
  // its kind needs no test, because the kind was chosen by that key being present. A kind added to
  // Kinds without a branch would land in the last one, touch.
  if (what == "axis") {
    p.OnlyFields(entry, {"t", "axis", "value"}, "");
    e.Type = TimelineEvent::Kind::Axis;
    e.Name = p.Text(entry["axis"], "axis");
    if (!map.FindAxis(e.Name)) p.Fail(fmt::format("unknown axis \"{0}\"", e.Name));
    const double value = p.Number(p.Get(entry, "value", "-1 to 1"), "value");
    if (value < -1.0 || value > 1.0) p.Fail(fmt::format("\"value\" {0} is outside -1 to 1", value));
    e.Value = static_cast<float>(value);
  } else if (what == "button") {
    p.OnlyFields(entry, {"t", "button", "held"}, "");
    e.Type = TimelineEvent::Kind::Button;
    e.Name = p.Text(entry["button"], "button");
    if (!map.FindButton(e.Name)) p.Fail(fmt::format("unknown button \"{0}\"", e.Name));
    e.Held = Flag(p, entry, "held");
  } else if (what == "press") {
    p.OnlyFields(entry, {"t", "press"}, "");
    e.Type = TimelineEvent::Kind::Press;
    e.Name = p.Text(entry["press"], "press");
    if (!map.FindButton(e.Name)) p.Fail(fmt::format("unknown button \"{0}\"", e.Name));
  } else if (what == "key") {
    p.OnlyFields(entry, {"t", "key", "held"}, "");
    e.Type = TimelineEvent::Kind::Key;
    e.Name = p.Text(entry["key"], "key");
    auto key = KeyCodeFromName(e.Name);
    if (!key) p.Fail(fmt::format("unknown key \"{0}\"", e.Name));
    e.Key = *key;
    // Without "held" the entry is a single press (PressKey); with it the entry sets the key down
    // or up (SetKeyHeld).
    if (entry.contains("held")) {
      e.Type = TimelineEvent::Kind::KeyHeld;
      e.Held = Flag(p, entry, "held");
    }
  } else if (what == "mouse") {
    p.OnlyFields(entry, {"t", "mouse"}, "");
    e.Type = TimelineEvent::Kind::Mouse;
    const Json& mouse = entry["mouse"];
    if (!mouse.is_object()) p.Fail("\"mouse\": expected {\"x\", \"y\"} and maybe \"button\" and \"held\"");
    p.OnlyFields(mouse, {"x", "y", "button", "held"}, " in \"mouse\"");
    e.Position.x = static_cast<float>(p.Number(p.Get(mouse, "x", "pixels from the left"), "x"));
    e.Position.y = static_cast<float>(p.Number(p.Get(mouse, "y", "pixels from the top"), "y"));
    // "button" and "held" come as a pair: either one alone fails for the missing other. Without
    // them MouseButton keeps the default of TimelineEvent and the entry gives a position alone.
    if (mouse.contains("button") || mouse.contains("held")) {
      const Json& button = p.Get(mouse, "button", "0 left, 1 right, 2 middle, 3 and 4 the side buttons");
      if (!button.is_number_integer() || button.get<int64_t>() < 0 || button.get<int64_t>() >= Input::MouseButtonCount)
        p.Fail("\"button\": expected 0 (left), 1 (right), 2 (middle), 3 or 4 (side buttons)");
      e.MouseButton = button.get<int>();
      e.Held = Flag(p, mouse, "held");
    }
  } else if (what == "focus") {
    p.OnlyFields(entry, {"t", "focus"}, "");
    e.Type = TimelineEvent::Kind::FocusLost;
    if (entry["focus"] != "lost") p.Fail("\"focus\": expected \"lost\"");
  } else if (what == "screen") {
    p.OnlyFields(entry, {"t", "screen"}, "");
    e.Type = TimelineEvent::Kind::Screen;
    const Json& screen = entry["screen"];
    if (!screen.is_object()) p.Fail("\"screen\": expected {\"width\", \"height\"}");
    p.OnlyFields(screen, {"width", "height"}, " in \"screen\"");
    for (const char* side : {"width", "height"}) {
      const Json& pixels = p.Get(screen, side, "pixels");
      if (!pixels.is_number_integer() || pixels.get<int64_t>() < 1 || pixels.get<int64_t>() > 16384)
        p.Fail(fmt::format("\"{0}\": expected pixels from 1 to 16384", side));
    }
    e.Width = screen["width"].get<int>();
    e.Height = screen["height"].get<int>();
  } else if (what == "pad") {
    p.OnlyFields(entry, {"t", "pad"}, "");
    ParsePad(p, entry["pad"], e);
  } else if (what == "click") {
    p.OnlyFields(entry, {"t", "click"}, "");
    e.Type = TimelineEvent::Kind::Click;
    e.Name = p.Text(entry["click"], "click");
  } else {
    p.OnlyFields(entry, {"t", "touch"}, "");
    e.Type = TimelineEvent::Kind::Touch;
    const Json& touch = entry["touch"];
    if (!touch.is_object()) p.Fail("\"touch\": expected {\"id\", \"phase\", \"x\", \"y\"}");
    p.OnlyFields(touch, {"id", "phase", "x", "y"}, " in \"touch\"");
    const Json& id = p.Get(touch, "id", "a finger number");
    if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() > 1000)
      p.Fail("\"id\": expected a finger number from 0 to 1000");
    e.TouchId = id.get<int>();
    const std::string phase =
        Lower(p.Text(p.Get(touch, "phase", "began, moved, stationary, ended or canceled"), "phase"));
    bool known = false;
    for (const auto& [name, value] : EnumNames<TouchPhase>::Names)
      if (phase == Lower(name)) {
        e.Phase = value;
        known = true;
      }
    if (!known) p.Fail(fmt::format("unknown touch phase \"{0}\" (began, moved, stationary, ended or canceled)", phase));
    // One coordinate is enough to demand both: "x" alone counts as a position and then fails for
    // the missing "y". Ended, stationary and canceled may have neither and take the finger's last
    // place in TouchCheck.
    hasPosition = touch.contains("x") || touch.contains("y");
    const bool needsPosition = e.Phase == TouchPhase::Began || e.Phase == TouchPhase::Moved;
    if (hasPosition || needsPosition) {
      e.Position.x = static_cast<float>(p.Number(p.Get(touch, "x", "pixels from the left"), "x"));
      e.Position.y = static_cast<float>(p.Number(p.Get(touch, "y", "pixels from the top"), "y"));
    }
  }
  return e;
}

}  // namespace

// Parses in file order, sorts by time, then checks touches, since an entry later in the file may
// come earlier in time. lines may be empty; errors then carry no line number.
InputTimeline InputTimeline::FromJson(const Json& events, const std::string& label, const InputMap& map,
                                      const std::vector<int>& lines) {
  if (!events.is_array()) throw LoadError(label + ": expected an array of timed events");
  // A problem with an entry also says the line it begins on, when the text is known.
  auto lineOf = [&](size_t i) { return i < lines.size() ? fmt::format(" (line {0})", lines[i]) : std::string(); };
  InputTimeline timeline;
  timeline.label_ = label;
  size_t first = 0;
  // A recording's header is taken out here and is not an event. first skips it, but entry numbers
  // still count it, so the first event of a recording is entry 1.
  if (!events.empty() && events[0].is_object() && events[0].contains("recording")) {
    if (events[0].size() != 1 || !events[0]["recording"].is_object())
      throw LoadError(label + ": entry 0: a recording's header is {\"recording\": {...}} and nothing else" + lineOf(0));
    timeline.header_ = events[0]["recording"];
    timeline.headerLine_ = lines.empty() ? 0 : lines[0];
    first = 1;
  }
  // Filled in step with events_, so positions[k] belongs to events_[k]; with a header that is
  // entry k + 1 of the file.
  std::vector<bool> positions;
  for (size_t i = first; i < events.size(); ++i) {
    try {
      EntryParser parser(events[i], label, i);
      bool hasPosition = false;
      timeline.events_.push_back(ParseEntry(parser, i, map, hasPosition));
      positions.push_back(hasPosition);
    } catch (const LoadError& error) {
      throw LoadError(error.what() + lineOf(i));
    }
  }
  // Stable: events at the same time apply in the file's order.
  std::vector<size_t> order(timeline.events_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return timeline.events_[a].TimeNanos < timeline.events_[b].TimeNanos; });
  std::vector<TimelineEvent> sorted;
  TouchCheck touches;
  for (size_t i : order) {
    TimelineEvent e = timeline.events_[i];
    if (e.Type == TimelineEvent::Kind::Touch) {
      try {
        // Built again just to word the errors. e.Entry is the index in the file, while i is the
        // index in events_, and the two differ by one when there is a header.
        EntryParser parser(events[e.Entry], label, e.Entry);
        parser.SetTime(e.Time);
        touches.Check(e, parser, positions[i]);
      } catch (const LoadError& error) {
        throw LoadError(error.what() + lineOf(e.Entry));
      }
    }
    sorted.push_back(std::move(e));
  }
  timeline.events_ = std::move(sorted);
  return timeline;
}

std::vector<int> InputTimeline::EntryLines(const std::string& text) {
  // The line on which each element of the outermost array begins; strings are skipped so a
  // bracket inside a name counts for nothing.
  std::vector<int> lines;
  int line = 1, depth = 0;
  bool inString = false, escaped = false, expectElement = false;
  for (char c : text) {
    if (c == '\n') ++line;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    // Must run before depth changes, while the opening bracket of the element is still seen at
    // depth 1. The test for "]" keeps an empty array from yielding a line.
    if (depth == 1 && expectElement && c != ']') {
      lines.push_back(line);
      expectElement = false;
    }
    if (c == '"') inString = true;
    if (c == '[' || c == '{') {
      if (++depth == 1 && c == '[') expectElement = true;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expectElement = true;
    }
  }
  return lines;
}

std::optional<InputTimeline> InputTimeline::Load(const std::string& path, const InputMap& map) {
  try {
    // The same text is parsed and scanned, so line k of the list belongs to element k of the
    // array.
    const std::string text = JsonFile::ReadText(path, path);
    return FromJson(JsonFile::Parse(text, path), path, map, EntryLines(text));
  } catch (const std::exception& error) {
    // A load error, or a value of a kind the reader did not expect.
    Log::Error("Input timeline not used: {0}", error.what());
  }
  return std::nullopt;
}

// Applies what is due and returns false from the first failure on; failed_ keeps it so on later
// calls. Events after the failed one are not applied.
bool InputTimeline::Apply(double realTimeSeconds, Input& input) {
  if (failed_) return false;
  // With an event at 500000000 ns, a frame that begins at 499999998 gives now = 500000998 and the
  // event applies in this frame; without the tolerance it would wait for the next.
  const int64_t now = Time::ToNanos(realTimeSeconds) + FrameClockTolerance;
  while (next_ < events_.size() && events_[next_].TimeNanos <= now) {
    const TimelineEvent& event = events_[next_++];
    if (!ApplyOne(event, input)) {
      failed_ = true;
      return false;
    }
  }
  return true;
}

bool InputTimeline::Apply(double realTimeSeconds) {
  if (Input* input = Input::Current()) return Apply(realTimeSeconds, *input);
  // Setting failed_ keeps the error to one log line however often this is called. A timeline with
  // nothing left to apply needs no input service and still returns true.
  if (!failed_ && !Finished()) {
    Log::Error("{0}: the engine has no input module to apply the timeline to", label_);
    failed_ = true;
  }
  return Finished() && !failed_;
}

// Clicks are what can fail here; the other kinds call the input service and return true.
bool InputTimeline::ApplyOne(const TimelineEvent& e, Input& input) {
  switch (e.Type) {
    case TimelineEvent::Kind::Axis:
      input.SetAxisOverride(e.Name, e.Value);
      return true;
    case TimelineEvent::Kind::Button:
      input.SetButtonHeld(e.Name, e.Held);
      return true;
    case TimelineEvent::Kind::Press:
      input.PressButton(e.Name);
      return true;
    case TimelineEvent::Kind::Key:
      input.PressKey(e.Key);
      return true;
    case TimelineEvent::Kind::Touch:
      input.InjectTouch(e.TouchId, e.Phase, e.Position.x, e.Position.y);
      return true;
    case TimelineEvent::Kind::KeyHeld:
      input.SetKeyHeld(e.Key, e.Held);
      return true;
    case TimelineEvent::Kind::Mouse:
      // Position first, so the button change happens where the pointer now is. A negative
      // MouseButton means the entry has no button change.
      input.SetMousePosition(e.Position);
      if (e.MouseButton >= 0) input.SetMouseButton(e.MouseButton, e.Held);
      return true;
    case TimelineEvent::Kind::FocusLost:
      input.ReleaseAll();
      return true;
    case TimelineEvent::Kind::PadAdded:
      input.ConnectGamepad(e.PadId);
      return true;
    case TimelineEvent::Kind::PadRemoved:
      input.DisconnectGamepad(e.PadId);
      return true;
    case TimelineEvent::Kind::PadButton:
      input.SetGamepadButton(e.PadId, e.PadControl, e.Held);
      return true;
    case TimelineEvent::Kind::PadAxis:
      input.SetGamepadAxis(e.PadId, e.PadControl, static_cast<int16_t>(e.PadValue));
      return true;
    case TimelineEvent::Kind::Screen:
      input.SetScreenSize(e.Width, e.Height);
      // The input service has the new size before the callback runs. Without a callback the size
      // still changes for input; a click, by contrast, fails without its callback.
      if (screen_) screen_(e.Width, e.Height);
      return true;
    case TimelineEvent::Kind::Click:
      if (!click_) {
        Log::Error("{0}: entry {1} (t {2}): cannot click \"{3}\": nothing in this run takes clicks", label_, e.Entry,
                   e.Time, e.Name);
        return false;
      }
      if (!click_(e.Name)) {
        Log::Error("{0}: entry {1} (t {2}): no clickable UI element at \"{3}\"", label_, e.Entry, e.Time, e.Name);
        return false;
      }
      return true;
  }
  // Reached just for a Type outside the cases above. The switch has no default, which lets a
  // compiler warn when a new kind has no case.
  return false;
}

}  // namespace sk
