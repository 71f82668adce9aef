/*
 * Turns SDL events into timeline entries and keeps them, in the order they arrive, until they are
 * written out. Observe translates an event, asking the input service for finger ids and the screen
 * size, and drops what has no place in a timeline; Add takes entries that are ready made. Both end
 * in Push, which stamps time and entry number. Write puts out the header and the events, so frame
 * lengths reach the file just when the caller puts them in the header.
 */
#include "engine/input/InputRecorder.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace sk {

// Overwrites the time and entry fields whatever the event carried, so they agree with each other
// and with the event's place in the list. The first event gets Entry 1, which is its index in the
// array Write produces.
void InputRecorder::Push(TimelineEvent event, int64_t nowNanos) {
  event.TimeNanos = nowNanos;
  event.Time = Time::ToSeconds(nowNanos);
  event.Entry = events_.size() + 1;  // entry 0 of the file is the header
  events_.push_back(std::move(event));
}

void InputRecorder::Add(TimelineEvent event) {
  const int64_t at = event.TimeNanos;
  Push(std::move(event), at);
}

void InputRecorder::Observe(const SDL_Event& event, const Input& input, int64_t nowNanos) {
  TimelineEvent e;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) return;
      // The key code, which follows the keyboard layout, is tried first; the scancode, the
      // physical key, is the fallback for a key whose layout symbol has no KeyCode.
      KeyCode key = KeyCodeFromSdlKeycode(event.key.keysym.sym);
      if (key == KeyCode::None) key = KeyCodeFromSdlScancode(event.key.keysym.scancode);
      if (key == KeyCode::None) return;
      e.Type = TimelineEvent::Kind::KeyHeld;
      e.Key = key;
      e.Name = std::string(KeyCodeName(key));
      e.Held = event.type == SDL_KEYDOWN;
      break;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      e.Type = TimelineEvent::Kind::Mouse;
      e.Position = Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      e.Type = TimelineEvent::Kind::Mouse;
      e.Position = Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      e.MouseButton = Input::MouseButtonOfSdl(event.button.button);
      e.Held = event.type == SDL_MOUSEBUTTONDOWN;
      break;  // a button the game has no number for still moves the pointer
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      const int known = input.FingerIdOf(event.tfinger.touchId, event.tfinger.fingerId);
      if (known < 0 && event.type != SDL_FINGERDOWN) return;  // the input service ignores it too
      e.Type = TimelineEvent::Kind::Touch;
      // A finger without an id yet gets the one the input service has free now. For a finger that
      // has an id already, another finger-down counts as Moved, since the timeline reader refuses
      // a second "began" for a finger that is down.
      e.TouchId = known >= 0 ? known : input.FreeFingerId();
      e.Phase = event.type == SDL_FINGERDOWN && known < 0 ? TouchPhase::Began
                : event.type == SDL_FINGERUP              ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
      // The same arithmetic as the input service's, so the replayed pixel is the same float.
      const Vec2 screen = input.ScreenSize();
      e.Position = Vec2(event.tfinger.x * screen.x, event.tfinger.y * screen.y);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // SDL names a new controller by its device index; from then on by its instance id.
      e.Type = TimelineEvent::Kind::PadAdded;
      e.PadId = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
      if (e.PadId < 0) return;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      e.Type = TimelineEvent::Kind::PadRemoved;
      e.PadId = event.cdevice.which;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (event.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return;
      e.Type = TimelineEvent::Kind::PadButton;
      e.PadId = event.cbutton.which;
      e.PadControl = event.cbutton.button;
      e.Held = event.type == SDL_CONTROLLERBUTTONDOWN;
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return;
      e.Type = TimelineEvent::Kind::PadAxis;
      e.PadId = event.caxis.which;
      e.PadControl = event.caxis.axis;
      e.PadValue = event.caxis.value;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The timeline reader takes sides from 1 pixel up, so an entry with a 0 in it would make
        // the whole file fail to load.
        if (event.window.data1 <= 0 || event.window.data2 <= 0) return;
        e.Type = TimelineEvent::Kind::Screen;
        e.Width = event.window.data1;
        e.Height = event.window.data2;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        e.Type = TimelineEvent::Kind::FocusLost;
      } else {
        return;
      }
      break;
    default:
      return;
  }
  Push(std::move(e), nowNanos);
}

bool InputRecorder::Write(const std::string& path, const Json& header) const {
  std::ofstream out(path, std::ios::binary);
  if (out) {
    out << "[\n" << Json{{"recording", header}}.dump();
    for (const TimelineEvent& event : events_) out << ",\n" << event.ToJson().dump();
    out << "\n]\n";
    out.close();  // the bytes reach the file (or fail: a full disk) here
  }
  if (!out) {
    Log::Error("cannot write the recording to {0}: {1}", path, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace sk
