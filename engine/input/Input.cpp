/*
 * Turns device events and scripted calls into the frame-by-frame state that the readings return.
 * HandleEvent and the scripted setters mostly record what is live in keys_, mouseButtons_,
 * gamepads_, touches_ and each button's Scripted state; OnFrameBegin then advances those and
 * derives the named buttons and axes from them. Button and smoothed axis readings therefore change
 * once a frame, while the mouse position and axis overrides show at once. Entry i of axes_ and
 * buttons_ belongs to entry i of the map's lists, a pairing RebuildIndex sets up whenever the map
 * changes. The static readings look up the engine's module on each call and fall back to 0, false
 * or empty.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Gamepad.h"
#include "engine/scene/Engine.h"

namespace sk {

namespace {

// Lands exactly on the target instead of overshooting: from 0.9 towards 1 with a step of 0.2 it
// returns 1. A step of 0 leaves the value where it is.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + std::copysign(maxDelta, target - current);
}

// The larger in magnitude; the first on a tie.
float Stronger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Rescales what lies beyond the dead zone so the output grows from 0 at its edge instead of
// jumping. With a dead zone of 0.2, a reading of 0.2 gives 0, −0.6 gives −(0.4 / 0.8) = −0.5, and
// 1 still gives 1. For readings within −1..1, a dead zone of 1 returns 0 before the division by
// zero could happen.
float ApplyDeadZone(float value, float deadZone) {
  const float magnitude = std::fabs(value);
  if (magnitude <= deadZone) return 0.0f;
  return std::copysign(std::min(1.0f, (magnitude - deadZone) / (1.0f - deadZone)), value);
}

// The negative side of int16_t reaches one further than the positive: −32768 / 32767 falls just
// below −1, hence the clamp.
float NormaliseGamepadAxis(int16_t value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }

// SDL numbers mouse buttons from 1 (left, middle, right, x1, x2); ours are left, right,
// middle, x1, x2 from 0.
int MouseButtonFromSdl(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

Input::Input() : Input(InputMap::Load()) {}

// playerGamepad_ has no initialiser in the class, and a 0 there would mean the first gamepad, so
// it is filled with −1 (no choice) first.
Input::Input(InputMap map) {
  playerGamepad_.fill(-1);
  SetMap(std::move(map));
}

// Defined here because Gamepad is only forward-declared in the header, and destroying the
// unique_ptrs needs the full type. Pads made by GamepadById alone have a null Device and nothing
// to close.
Input::~Input() {
  for (auto& pad : gamepads_)
    if (pad->Device) SDL_GameControllerClose(pad->Device);
}

Input* Input::Current() { return Engine::Exists() ? Engine::Get().GetModule<Input>() : nullptr; }

// --- Static readings -----------------------------------------------------------------------

float Input::GetAxis(std::string_view name, int player) {
  Input* in = Current();
  return in ? in->Axis(name, player) : 0.0f;
}
float Input::GetAxisRaw(std::string_view name, int player) {
  Input* in = Current();
  return in ? in->AxisRaw(name, player) : 0.0f;
}
bool Input::GetButton(std::string_view name, int player) {
  Input* in = Current();
  return in && in->Button(name, player);
}
bool Input::GetButtonDown(std::string_view name, int player) {
  Input* in = Current();
  return in && in->ButtonDown(name, player);
}
bool Input::GetButtonUp(std::string_view name, int player) {
  Input* in = Current();
  return in && in->ButtonUp(name, player);
}
bool Input::GetKey(KeyCode key) {
  Input* in = Current();
  return in && in->Key(key);
}
bool Input::GetKeyDown(KeyCode key) {
  Input* in = Current();
  return in && in->KeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
  Input* in = Current();
  return in && in->KeyUp(key);
}
bool Input::AnyKeyDown() {
  Input* in = Current();
  return in && in->AnyDown();
}
Vec2 Input::MousePosition() {
  Input* in = Current();
  return in ? in->Mouse() : Vec2(0.0f);
}
bool Input::GetMouseButton(int button) {
  Input* in = Current();
  return in && in->MouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
  Input* in = Current();
  return in && in->MouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
  Input* in = Current();
  return in && in->MouseButtonUp(button);
}
int Input::TouchCount() {
  Input* in = Current();
  return in ? static_cast<int>(in->Touches().size()) : 0;
}
Touch Input::GetTouch(int index) {
  Input* in = Current();
  if (!in) return Touch{};
  const auto& touches = in->Touches();
  // The bounds are tested before the cast to size_t, which would turn −1 into a huge index. One
  // flag covers all bad indices, so a loop that asks every frame logs a single error.
  if (index < 0 || index >= static_cast<int>(touches.size())) {
    if (!in->reportedTouchIndex_) {
      Log::Error("Input: touch {0} asked for while there are {1} touches", index, touches.size());
      in->reportedTouchIndex_ = true;
    }
    return Touch{};
  }
  return touches[static_cast<size_t>(index)];
}
bool Input::IsMobilePlatform() {
  Input* in = Current();
  return in && in->MobilePlatform();
}

// --- Readings ------------------------------------------------------------------------------

int Input::View(int player) { return player >= 0 && player < MaxPlayers ? player + 1 : 0; }

// An override wins for every player and is returned as it was set, without the binding's Invert.
// Otherwise the player picks a slot: player 0 reads slot 1, while −1 or an out-of-range player
// such as 4 reads slot 0, which merges all gamepads.
float Input::Axis(std::string_view name, int player) {
  const int index = AxisIndex(name);
  if (index < 0) return 0.0f;
  const AxisState& state = axes_[static_cast<size_t>(index)];
  return state.Override ? *state.Override : state.Value[static_cast<size_t>(View(player))];
}

float Input::AxisRaw(std::string_view name, int player) {
  const int index = AxisIndex(name);
  if (index < 0) return 0.0f;
  const AxisState& state = axes_[static_cast<size_t>(index)];
  return state.Override ? *state.Override : state.Raw[static_cast<size_t>(View(player))];
}

bool Input::Button(std::string_view name, int player) {
  const int index = ButtonIndex(name);
  return index >= 0 && buttons_[static_cast<size_t>(index)].Held[static_cast<size_t>(View(player))];
}

// The edge is taken on the merged button, per view. Pressing a second key bound to a button that
// is already held gives no new edge, and letting go of one of two held keys gives no ButtonUp.
bool Input::ButtonDown(std::string_view name, int player) {
  const int index = ButtonIndex(name);
  if (index < 0) return false;
  const ButtonState& b = buttons_[static_cast<size_t>(index)];
  const size_t view = static_cast<size_t>(View(player));
  return b.Held[view] && !b.WasHeld[view];
}

bool Input::ButtonUp(std::string_view name, int player) {
  const int index = ButtonIndex(name);
  if (index < 0) return false;
  const ButtonState& b = buttons_[static_cast<size_t>(index)];
  const size_t view = static_cast<size_t>(View(player));
  return !b.Held[view] && b.WasHeld[view];
}

// The arrays have one entry per key code below Count, so the comparison must come before the
// lookup in all three key readings.
bool Input::Key(KeyCode key) const { return key < KeyCode::Count && keys_[static_cast<size_t>(key)].Held; }
bool Input::KeyDown(KeyCode key) const { return key < KeyCode::Count && keys_[static_cast<size_t>(key)].Down(); }
bool Input::KeyUp(KeyCode key) const { return key < KeyCode::Count && keys_[static_cast<size_t>(key)].Up(); }

// Looks at the physical controls rather than the named buttons, so a second key of an already held
// button counts here although ButtonDown stays false. Controls that no binding uses count too;
// touches and axes do not.
bool Input::AnyDown() const {
  auto down = [](const DigitalState& s) { return s.Down(); };
  if (std::any_of(keys_.begin(), keys_.end(), down)) return true;
  if (std::any_of(mouseButtons_.begin(), mouseButtons_.end(), down)) return true;
  for (const auto& pad : gamepads_)
    if (std::any_of(pad->Buttons.begin(), pad->Buttons.end(), down)) return true;
  for (const ButtonState& b : buttons_)
    if (b.Scripted.Down()) return true;
  return false;
}

bool Input::MouseButton(int button) const {
  return button >= 0 && button < MouseButtonCount && mouseButtons_[static_cast<size_t>(button)].Held;
}
bool Input::MouseButtonDown(int button) const {
  return button >= 0 && button < MouseButtonCount && mouseButtons_[static_cast<size_t>(button)].Down();
}
bool Input::MouseButtonUp(int button) const {
  return button >= 0 && button < MouseButtonCount && mouseButtons_[static_cast<size_t>(button)].Up();
}

// --- Set-up --------------------------------------------------------------------------------

void Input::SetMobilePlatform(bool mobile) {
  if (mobile == mobile_) return;
  mobile_ = mobile;
  // Cancels the mouse's finger as soon as the mode ends, rather than leaving it down until the
  // button is released. In the other direction, a button already held when the mode starts becomes
  // a finger only at its next press.
  if (!mobile_ && mouseTouchId_ >= 0) {
    touches_.End(mouseTouchId_, mousePosition_, true);
    mouseTouchId_ = -1;
  }
}

// Replacing the map discards axis overrides, scripted holds and smoothing, but keys_,
// mouseButtons_ and gamepads_ keep their state. A key held across the change therefore reads as a
// fresh ButtonDown on the next frame; until then the named buttons read as not pressed.
void Input::SetMap(InputMap map) {
  map_ = std::move(map);
  // A map built in code may name controls that do not exist; the file reader refuses them.
  auto dropInvalid = [this](std::vector<int>& list, int count, const std::string& owner, const char* what) {
    // remove_if only moves the kept entries forward; the erase below shortens the list. Several
    // bad entries in one list give one message.
    auto bad = std::remove_if(list.begin(), list.end(), [count](int v) { return v < 0 || v >= count; });
    if (bad != list.end()) Log::Error("Input: \"{0}\" names a {1} that does not exist; it is left out", owner, what);
    list.erase(bad, list.end());
  };
  for (AxisBinding& a : map_.Axes) {
    dropInvalid(a.PositiveMouseButtons, MouseButtonCount, a.Name, "mouse button");
    dropInvalid(a.NegativeMouseButtons, MouseButtonCount, a.Name, "mouse button");
    // OnFrameBegin and UpdateAxis index the pads' Buttons and Axes with these numbers unchecked,
    // so this filtering is what keeps them in range.
    dropInvalid(a.PositiveGamepadButtons, SDL_CONTROLLER_BUTTON_MAX, a.Name, "gamepad button");
    dropInvalid(a.NegativeGamepadButtons, SDL_CONTROLLER_BUTTON_MAX, a.Name, "gamepad button");
    auto bad = std::remove_if(a.GamepadAxes.begin(), a.GamepadAxes.end(), [](const AxisBinding::GamepadAxis& g) {
      return g.Axis < 0 || g.Axis >= SDL_CONTROLLER_AXIS_MAX;
    });
    if (bad != a.GamepadAxes.end())
      Log::Error("Input: \"{0}\" names a gamepad axis that does not exist; it is left out", a.Name);
    a.GamepadAxes.erase(bad, a.GamepadAxes.end());
    // An unset key is dropped without a message, unlike a control number that is out of range.
    std::erase(a.PositiveKeys, KeyCode::None);
    std::erase(a.NegativeKeys, KeyCode::None);
  }
  for (ButtonBinding& b : map_.Buttons) {
    dropInvalid(b.MouseButtons, MouseButtonCount, b.Name, "mouse button");
    dropInvalid(b.GamepadButtons, SDL_CONTROLLER_BUTTON_MAX, b.Name, "gamepad button");
    std::erase(b.Keys, KeyCode::None);
  }
  RebuildIndex();
}

// Must run after any change to map_, because OnFrameBegin walks the map's lists and the state
// vectors with the same index. For a duplicate name, emplace keeps the first entry; a later one is
// still updated but cannot be reached by name. Clearing reported_ lets names missing from the new
// map be reported again.
void Input::RebuildIndex() {
  axisIndex_.clear();
  buttonIndex_.clear();
  for (size_t i = 0; i < map_.Axes.size(); ++i) axisIndex_.emplace(map_.Axes[i].Name, static_cast<int>(i));
  for (size_t i = 0; i < map_.Buttons.size(); ++i) buttonIndex_.emplace(map_.Buttons[i].Name, static_cast<int>(i));
  axes_.assign(map_.Axes.size(), AxisState{});
  buttons_.assign(map_.Buttons.size(), ButtonState{});
  reported_.clear();
}

int Input::MouseButtonOfSdl(uint8_t sdlButton) { return MouseButtonFromSdl(sdlButton); }

// Knows SDL fingers only: the mouse's finger and injected touches are not in this table.
int Input::FingerIdOf(int64_t touchDevice, int64_t finger) const {
  auto it = sdlFingers_.find(std::make_pair(touchDevice, finger));
  return it == sdlFingers_.end() ? -1 : it->second;
}

void Input::SetScreenSize(int width, int height) {
  // Keeps the previous size when either side is 0 or less, since finger positions are multiplied
  // by it and would collapse onto an edge.
  if (width > 0 && height > 0) screenSize_ = Vec2(static_cast<float>(width), static_cast<float>(height));
}

int Input::AxisIndex(std::string_view name) {
  auto it = axisIndex_.find(name);
  if (it != axisIndex_.end()) return it->second;
  ReportUnknown("axis", name);
  return -1;
}

int Input::ButtonIndex(std::string_view name) {
  auto it = buttonIndex_.find(name);
  if (it != buttonIndex_.end()) return it->second;
  ReportUnknown("button", name);
  return -1;
}

// The kind is part of the key, so "axis:Jump" and "button:Jump" are each reported once. insert
// tells whether the name is new, which keeps a reading made every frame from filling the log.
void Input::ReportUnknown(std::string_view kind, std::string_view name) {
  const std::string key = std::string(kind) + ":" + std::string(name);
  if (!reported_.insert(key).second) return;
  Log::Error("Input: no {0} named \"{1}\" in the input map; it reads as {2}", kind, name,
             kind == "axis" ? "0" : "not pressed");
}

// --- Gamepads ------------------------------------------------------------------------------

int Input::GamepadCount() const { return static_cast<int>(gamepads_.size()); }

std::string Input::GamepadName(int index) const {
  if (index < 0 || index >= GamepadCount()) return "";
  return gamepads_[static_cast<size_t>(index)]->Name;
}

// The choice is a position in gamepads_ and is not checked against the pads connected now, so it
// can be made before the pad arrives. Any negative index is stored as −1.
void Input::SelectGamepad(int player, int gamepadIndex) {
  if (player < 0 || player >= MaxPlayers) {
    Log::Error("Input: there is no player {0} to choose a gamepad for (players 0 to {1})", player, MaxPlayers - 1);
    return;
  }
  playerGamepad_[static_cast<size_t>(player)] = gamepadIndex < 0 ? -1 : gamepadIndex;
}

int Input::SelectedGamepad(int player) const {
  return player >= 0 && player < MaxPlayers ? playerGamepad_[static_cast<size_t>(player)] : -1;
}

// View 0 takes every pad and view 1 + p follows player p. If player 2 chose pad 1, view 3 accepts
// index 1 only; a player without a choice sees the same pads as view 0.
bool Input::GamepadInView(int gamepadIndex, int view) const {
  if (view == 0) return true;
  const int chosen = playerGamepad_[static_cast<size_t>(view - 1)];
  return chosen < 0 || chosen == gamepadIndex;
}

// Finds the pad or appends a new one, so a button or axis event for an unknown id is enough to
// make a gamepad appear in the list. The pads sit behind unique_ptr, so a reference returned here
// survives the vector growing, until that pad is removed.
Gamepad& Input::GamepadById(int32_t instanceId) {
  for (auto& pad : gamepads_)
    if (pad->InstanceId == instanceId) return *pad;
  // A controller we did not open ourselves (or a test's): known from its first event.
  auto pad = std::make_unique<Gamepad>();
  pad->InstanceId = instanceId;
  pad->Name = "Gamepad " + std::to_string(instanceId);
  gamepads_.push_back(std::move(pad));
  return *gamepads_.back();
}

void Input::OnGamepadAdded(int deviceIndex) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  SDL_GameController* device = SDL_GameControllerOpen(deviceIndex);
  if (!device) {
    Log::Error("Input: gamepad {0} could not be opened: {1}", deviceIndex, SDL_GetError());
    return;
  }
  // SDL announces a new controller by device index, but its later events carry the instance id, so
  // the id is what the pad is stored under.
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(device));
  for (auto& pad : gamepads_)
    if (pad->InstanceId == id) {
      // Drops only the reference just taken, leaving any earlier open of the same controller in
      // force.
      SDL_GameControllerClose(device);  // already known; SDL counts opens
      return;
    }
  Gamepad& pad = GamepadById(id);
  pad.Device = device;
  const char* name = SDL_GameControllerName(device);
  // SDL may have no name for a controller; the "Gamepad n" given by GamepadById stays then.
  if (name) pad.Name = name;
  Log::Info("Input: gamepad {0} connected: {1}", gamepads_.size() - 1, pad.Name);
}

// Whatever the pad held goes with it: the next OnFrameBegin no longer finds its buttons, so a
// named button that only this pad held gets its ButtonUp. An unknown id is ignored.
void Input::OnGamepadRemoved(int32_t instanceId) {
  auto it = std::find_if(gamepads_.begin(), gamepads_.end(),
                         [instanceId](const auto& pad) { return pad->InstanceId == instanceId; });
  if (it == gamepads_.end()) return;
  Log::Info("Input: gamepad disconnected: {0}", (*it)->Name);
  if ((*it)->Device) SDL_GameControllerClose((*it)->Device);
  gamepads_.erase(it);
}

// --- Events --------------------------------------------------------------------------------

void Input::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A repeat would set PressLatch again, and if the release came in the same frame the key
      // would count as held for one frame too many.
      if (event.key.repeat) break;
      KeyCode key = KeyCodeFromSdlKeycode(event.key.keysym.sym);
      // The keycode follows the keyboard layout; the physical position is the fallback for keys
      // whose keycode has no match.
      if (key == KeyCode::None) key = KeyCodeFromSdlScancode(event.key.keysym.scancode);
      if (key != KeyCode::None) OnKey(key, event.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEMOTION:
      // SDL also turns fingers into a mouse; fingers arrive as fingers already.
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      OnMouseMove(Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      // The position is taken over before the button, so that a finger started by OnMouseButton
      // begins where the click happened.
      OnMouseMove(Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      const int button = MouseButtonFromSdl(event.button.button);
      if (button >= 0) OnMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // ... and the mouse into fingers, when asked to; ours does that itself on mobile.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // SDL gives finger positions as fractions of the window: (0.5, 0.25) at 1280×720 becomes
      // (640, 180).
      const Vec2 position(event.tfinger.x * screenSize_.x, event.tfinger.y * screenSize_.y);
      const auto key =
          std::make_pair(static_cast<int64_t>(event.tfinger.touchId), static_cast<int64_t>(event.tfinger.fingerId));
      auto it = sdlFingers_.find(key);
      if (event.type == SDL_FINGERDOWN) {
        // A second down for a finger already known moves it rather than giving it another id,
        // which would leave the first one without an end.
        if (it != sdlFingers_.end()) {
          touches_.Move(it->second, position);
        } else {
          // The id is taken before Begin and remembered in sdlFingers_, so later motion and up
          // events find the same touch. Those events are ignored for a finger without an entry,
          // such as one ReleaseAll has forgotten.
          const int id = touches_.FreeId();
          sdlFingers_.emplace(key, id);
          touches_.Begin(id, position);
        }
      } else if (it != sdlFingers_.end()) {
        if (event.type == SDL_FINGERMOTION) {
          touches_.Move(it->second, position);
        } else {
          touches_.End(it->second, position, false);
          sdlFingers_.erase(it);
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device `which` is a device index; for a removed one, below, it is the
      // instance id.
      OnGamepadAdded(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      OnGamepadRemoved(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (event.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) break;
      SetGamepadButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) break;
      SetGamepadAxis(event.caxis.which, event.caxis.axis, event.caxis.value);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        SetScreenSize(event.window.data1, event.window.data2);
      else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        ReleaseAll();
      break;
    default:
      break;
  }
}

// Indexes keys_ without a check, so callers must rule out KeyCode::None and anything from Count
// up.
void Input::OnKey(KeyCode key, bool down) {
  DigitalState& state = keys_[static_cast<size_t>(key)];
  if (down)
    state.Press();
  else
    state.Release();
}

void Input::OnMouseMove(Vec2 position) {
  mousePosition_ = position;
  // Real and scripted mouse movement both come through here, so the mouse's finger is dragged
  // along in either case.
  if (mouseTouchId_ >= 0) touches_.Move(mouseTouchId_, position);
}

void Input::OnMouseButton(int button, bool down) {
  DigitalState& state = mouseButtons_[static_cast<size_t>(button)];
  if (down)
    state.Press();
  else
    state.Release();
  // On a mobile platform the left button is a finger.
  if (button != 0) return;
  // The id test keeps a repeated press from starting a second finger. The release below does not
  // ask for mobile_, only whether the mouse has a finger to end.
  if (down && mobile_ && mouseTouchId_ < 0) {
    mouseTouchId_ = touches_.FreeId();
    touches_.Begin(mouseTouchId_, mousePosition_);
  } else if (!down && mouseTouchId_ >= 0) {
    touches_.End(mouseTouchId_, mousePosition_, false);
    mouseTouchId_ = -1;
  }
}

// --- Scripted input ------------------------------------------------------------------------

void Input::SetAxisOverride(std::string_view name, float value) {
  const int index = AxisIndex(name);
  if (index >= 0) axes_[static_cast<size_t>(index)].Override = std::clamp(value, -1.0f, 1.0f);
}

void Input::ClearAxisOverride(std::string_view name) {
  const int index = AxisIndex(name);
  // UpdateAxis keeps computing the axis beneath an override, so the reading goes straight to its
  // current value and not to the one from before the override.
  if (index >= 0) axes_[static_cast<size_t>(index)].Override.reset();
}

void Input::SetButtonHeld(std::string_view name, bool held) {
  const int index = ButtonIndex(name);
  if (index < 0) return;
  // Scripted is kept apart from the real controls, so releasing it here does not let go of a key
  // the user holds; OnFrameBegin merges the two.
  DigitalState& state = buttons_[static_cast<size_t>(index)].Scripted;
  if (held)
    state.Press();
  else
    state.Release();
}

void Input::PressButton(std::string_view name) {
  const int index = ButtonIndex(name);
  // Tap leaves Live alone. If the button is already held, it stays held and there is no new
  // ButtonDown.
  if (index >= 0) buttons_[static_cast<size_t>(index)].Scripted.Tap();
}

void Input::PressKey(KeyCode key) {
  // Acts on the key itself, so every button and axis bound to it responds as well.
  if (key != KeyCode::None && key < KeyCode::Count) keys_[static_cast<size_t>(key)].Tap();
}

void Input::SetKeyHeld(KeyCode key, bool held) {
  if (key != KeyCode::None && key < KeyCode::Count) OnKey(key, held);
}

// Takes the caller's own id and pixel position, with no scaling by the screen size. Moving or
// ending a touch that is not down changes nothing but is logged.
void Input::InjectTouch(int id, TouchPhase phase, float x, float y) {
  const Vec2 position(x, y);
  bool known = true;
  switch (phase) {
    case TouchPhase::Began:
      touches_.Begin(id, position);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      known = touches_.Move(id, position);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      known = touches_.End(id, position, phase == TouchPhase::Canceled);
      break;
  }
  if (!known)
    Log::Error("Input: touch {0} is not down; its {1} event is ignored", id,
               EnumNames<TouchPhase>::Names[static_cast<size_t>(phase)].first);
}

void Input::SetMousePosition(Vec2 position) { OnMouseMove(position); }

void Input::SetGamepadButton(int32_t instanceId, int button, bool held) {
  // Checked before GamepadById, so that a bad button number does not add a gamepad to the list.
  if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
  DigitalState& state = GamepadById(instanceId).Buttons[static_cast<size_t>(button)];
  if (held)
    state.Press();
  else
    state.Release();
}

void Input::SetGamepadAxis(int32_t instanceId, int axis, int16_t value) {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
  // Stored without a dead zone, because each axis binding applies its own when it reads the value.
  GamepadById(instanceId).Axes[static_cast<size_t>(axis)] = NormaliseGamepadAxis(value);
}

void Input::SetMouseButton(int button, bool held) {
  if (button < 0 || button >= MouseButtonCount) {
    Log::Error("Input: there is no mouse button {0}", button);
    return;
  }
  OnMouseButton(button, held);
}

// Releases change Live only, so the went-up edges appear at the next OnFrameBegin, and a press
// made since the last frame still counts for one frame. Scripted buttons and axis overrides are
// not touched.
void Input::ReleaseAll() {
  for (DigitalState& key : keys_) key.Release();
  // Goes through OnMouseButton so that a held left button also ends the mouse's finger as an
  // ordinary release, before the remaining touches are cancelled.
  for (int b = 0; b < MouseButtonCount; ++b)
    if (mouseButtons_[static_cast<size_t>(b)].Live) OnMouseButton(b, false);
  for (auto& pad : gamepads_) {
    for (DigitalState& button : pad->Buttons) button.Release();
    // SDL reports an axis when it changes, so a stick held still reads 0 until it moves again.
    pad->Axes.fill(0.0f);
  }
  touches_.CancelAll();
  // With the table empty, late motion and up events of the cancelled fingers find no entry and are
  // ignored.
  sdlFingers_.clear();
  mouseTouchId_ = -1;
}

// --- The frame -----------------------------------------------------------------------------

void Input::OnFrameBegin() {
  // Unscaled time keeps axes easing while the game's time is slowed or stopped. Without an engine
  // the step is 0 and smoothed values do not ease.
  const float deltaTime = Engine::Exists() ? Engine::Clock().UnscaledDeltaTime() : 0.0f;

  // The devices must advance before the loops below, which read their Held. This has to happen
  // once per frame: a second pass would turn every fresh press into an old one and lose its edge.
  for (DigitalState& key : keys_) key.Advance();
  for (DigitalState& button : mouseButtons_) button.Advance();
  for (auto& pad : gamepads_)
    for (DigitalState& button : pad->Buttons) button.Advance();
  touches_.Advance();

  for (size_t i = 0; i < buttons_.size(); ++i) {
    const ButtonBinding& binding = map_.Buttons[i];
    ButtonState& state = buttons_[i];
    state.Scripted.Advance();
    // Scripted input, keys and the mouse belong to no particular player, so they count in every
    // view; gamepads alone differ between views.
    bool common = state.Scripted.Held;
    for (KeyCode key : binding.Keys) common = common || Key(key);
    for (int mouse : binding.MouseButtons) common = common || MouseButton(mouse);
    for (int view = 0; view < ViewCount; ++view) {
      bool held = common;
      // Suppose player 0 chose pad 0, player 1 chose pad 1 and the others chose nothing. A press
      // on pad 1 then sets views 0, 2, 3 and 4, but not view 1.
      for (size_t p = 0; p < gamepads_.size() && !held; ++p) {
        if (!GamepadInView(static_cast<int>(p), view)) continue;
        for (int button : binding.GamepadButtons)
          held = held || gamepads_[p]->Buttons[static_cast<size_t>(button)].Held;
      }
      // The old value must be saved before it is overwritten, since ButtonDown and ButtonUp
      // compare the two.
      state.WasHeld[static_cast<size_t>(view)] = state.Held[static_cast<size_t>(view)];
      state.Held[static_cast<size_t>(view)] = held;
    }
  }

  for (size_t i = 0; i < axes_.size(); ++i) UpdateAxis(map_.Axes[i], axes_[i], deltaTime);
}

// Keys, mouse buttons and gamepad buttons form a digital target that is eased over time; sticks
// and triggers form an analog value that is used without easing. The stronger of the two becomes
// the reading, separately for each view.
void Input::UpdateAxis(const AxisBinding& binding, AxisState& state, float deltaTime) {
  bool commonPositive = false, commonNegative = false;
  for (KeyCode key : binding.PositiveKeys) commonPositive = commonPositive || Key(key);
  for (KeyCode key : binding.NegativeKeys) commonNegative = commonNegative || Key(key);
  for (int mouse : binding.PositiveMouseButtons) commonPositive = commonPositive || MouseButton(mouse);
  for (int mouse : binding.NegativeMouseButtons) commonNegative = commonNegative || MouseButton(mouse);

  for (int view = 0; view < ViewCount; ++view) {
    bool positive = commonPositive, negative = commonNegative;
    float analog = 0.0f;
    for (size_t p = 0; p < gamepads_.size(); ++p) {
      if (!GamepadInView(static_cast<int>(p), view)) continue;
      const Gamepad& pad = *gamepads_[p];
      for (int button : binding.PositiveGamepadButtons)
        positive = positive || pad.Buttons[static_cast<size_t>(button)].Held;
      for (int button : binding.NegativeGamepadButtons)
        negative = negative || pad.Buttons[static_cast<size_t>(button)].Held;
      for (const auto& axis : binding.GamepadAxes) {
        float value = ApplyDeadZone(pad.Axes[static_cast<size_t>(axis.Axis)], binding.DeadZone);
        // Across pads and bound axes the strongest deflection wins instead of a sum: −0.7 and 0.4
        // give −0.7. Invert here flips this one source, while the binding's own Invert flips the
        // finished axis.
        analog = Stronger(analog, axis.Invert ? -value : value);
      }
    }
    // Opposite directions held together cancel to 0, and the axis then eases back at the Gravity
    // rate as if nothing were held.
    const float target = (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
    float& smoothed = state.Smoothed[static_cast<size_t>(view)];
    if (target != 0.0f) {
      // Snap drops the old direction at once. At 0.8 with target −1, sensitivity 3 and a 0.1 s
      // frame, the result is −0.3; without Snap it would be 0.5.
      if (binding.Snap && smoothed != 0.0f && std::signbit(smoothed) != std::signbit(target)) smoothed = 0.0f;
      smoothed = MoveTowards(smoothed, target, binding.Sensitivity * deltaTime);
    } else {
      smoothed = MoveTowards(smoothed, 0.0f, binding.Gravity * deltaTime);
    }
    // The sign is applied on output only, so Smoothed keeps the uninverted direction that the next
    // frame's easing continues from.
    const float sign = binding.Invert ? -1.0f : 1.0f;
    state.Raw[static_cast<size_t>(view)] = sign * Stronger(target, analog);
    // With a key just pressed, smoothed at 0.3 and a stick at 0.5, Value is 0.5 while Raw is
    // already 1. On equal strength the digital side wins, being the first argument.
    state.Value[static_cast<size_t>(view)] = sign * Stronger(smoothed, analog);
  }
}

}  // namespace sk
