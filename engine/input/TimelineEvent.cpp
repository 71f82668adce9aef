/*
 * Turns a checked timeline event back into the JSON entry a timeline file holds. Every entry
 * starts with its time, and the event's kind then decides which other fields are written, so
 * fields belonging to other kinds are left out whatever they contain.
 */
#include "engine/input/TimelineEvent.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace sk {

namespace {

// Looks the phase up by its value, so the EnumNames<TouchPhase> table must stay in enumeration
// order. The name is lowercased for the file: Began becomes "began". The unsigned char parameter
// matters because tolower is undefined for negative values.
std::string PhaseName(TouchPhase phase) {
  std::string name = EnumNames<TouchPhase>::Names[static_cast<size_t>(phase)].first;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

}  // namespace

Json TimelineEvent::ToJson() const {
  // Floats widen to doubles exactly, and the writer prints the shortest text that reads back
  // as the same double: a value read from this entry is the value written.
  Json entry = {{"t", Time}};
  switch (Type) {
    case Kind::Axis:
      entry["axis"] = Name;
      entry["value"] = Value;
      break;
    case Kind::Button:
      entry["button"] = Name;
      entry["held"] = Held;
      break;
    case Kind::Press:
      entry["press"] = Name;
      break;
    // Key and KeyHeld share the "key" field; only the presence of "held" tells a one-frame press
    // from a key going down or up.
    case Kind::Key:
      entry["key"] = std::string(KeyCodeName(Key));
      break;
    case Kind::KeyHeld:
      entry["key"] = std::string(KeyCodeName(Key));
      entry["held"] = Held;
      break;
    case Kind::Click:
      entry["click"] = Name;
      break;
    case Kind::Touch:
      entry["touch"] = {{"id", TouchId}, {"phase", PhaseName(Phase)}, {"x", Position.x}, {"y", Position.y}};
      break;
    case Kind::Mouse: {
      Json mouse = {{"x", Position.x}, {"y", Position.y}};
      // Left is button 0, so the test must include 0; -1 marks a plain move, written without
      // "button" and "held".
      if (MouseButton >= 0) {
        mouse["button"] = MouseButton;
        mouse["held"] = Held;
      }
      entry["mouse"] = std::move(mouse);
      break;
    }
    case Kind::FocusLost:
      entry["focus"] = "lost";
      break;
    case Kind::Screen:
      entry["screen"] = {{"width", Width}, {"height", Height}};
      break;
    case Kind::PadAdded:
      entry["pad"] = {{"id", PadId}, {"added", true}};
      break;
    case Kind::PadRemoved:
      entry["pad"] = {{"id", PadId}, {"removed", true}};
      break;
    case Kind::PadButton:
      entry["pad"] = {
          {"id", PadId},
          {"button", SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(PadControl))},
          {"held", Held}};
      break;
    case Kind::PadAxis:
      entry["pad"] = {{"id", PadId},
                      {"axis", SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(PadControl))},
                      {"value", PadValue}};
      break;
  }
  return entry;
}

}  // namespace sk
