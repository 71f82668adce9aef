#pragma once
// The input service: named axes and buttons of the input map, keys, the mouse, touches and
// game controllers, seen frame by frame. Devices report through HandleEvent (the window owner
// pumps SDL's events and hands each one over; this module never pumps); scripts and tests
// drive the same state through the scripted calls. OnFrameBegin turns what arrived since the
// previous frame into this frame's state: went-down and went-up edges, touch phases, and the
// smoothed axes, eased with the frame's unscaled time. Nothing here reads a clock.
//
// Reading an axis or button the map does not have logs one error per name and reads 0/false.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.h"
#include "engine/input/DigitalState.h"
#include "engine/input/InputMap.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchTracker.h"
#include "engine/scene/EngineModule.h"

union SDL_Event;

namespace sk {

struct Gamepad;

class Input : public EngineModule {
 public:
  // Readings that merge every gamepad (the default), or only the one a player chose.
  static constexpr int AnyPlayer = -1;
  static constexpr int MaxPlayers = 4;
  static constexpr int MouseButtonCount = InputMap::MouseButtonCount;

  // With the map of resources/input.json (the built-in one when that file is unusable).
  Input();
  explicit Input(InputMap map);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The engine's input module, or null when there is no engine or it has none.
  static Input* Current();

  // --- What the game reads; without an input module everything reads 0/false/none. ---
  // The axis smoothed by its gravity and sensitivity, −1..1.
  static float GetAxis(std::string_view name, int player = AnyPlayer);
  // The axis without smoothing: −1, 0 or 1 from keys, the gamepad's value from sticks.
  static float GetAxisRaw(std::string_view name, int player = AnyPlayer);
  static bool GetButton(std::string_view name, int player = AnyPlayer);      // held this frame
  static bool GetButtonDown(std::string_view name, int player = AnyPlayer);  // went down this frame
  static bool GetButtonUp(std::string_view name, int player = AnyPlayer);    // went up this frame
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Any key, mouse button, gamepad button or scripted button went down this frame.
  static bool AnyKeyDown();
  // Pixels of the window, y down.
  static Vec2 MousePosition();
  // 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static int TouchCount();
  // The index-th touch of this frame (in the order the fingers went down).
  static Touch GetTouch(int index);
  // A phone or tablet, or the desktop acting as one (--mobile): the mouse is a finger then.
  static bool IsMobilePlatform();

  // --- The same readings on this module. ---
  float Axis(std::string_view name, int player = AnyPlayer);
  float AxisRaw(std::string_view name, int player = AnyPlayer);
  bool Button(std::string_view name, int player = AnyPlayer);
  bool ButtonDown(std::string_view name, int player = AnyPlayer);
  bool ButtonUp(std::string_view name, int player = AnyPlayer);
  bool Key(KeyCode key) const;
  bool KeyDown(KeyCode key) const;
  bool KeyUp(KeyCode key) const;
  bool AnyDown() const;
  Vec2 Mouse() const { return mousePosition_; }
  bool MouseButton(int button) const;
  bool MouseButtonDown(int button) const;
  bool MouseButtonUp(int button) const;
  const std::vector<Touch>& Touches() const { return touches_.Frame(); }

  // --- Set-up. ---
  bool MobilePlatform() const { return mobile_; }
  void SetMobilePlatform(bool mobile);
  const InputMap& Map() const { return map_; }
  void SetMap(InputMap map);
  // The window's size in pixels; SDL reports fingers in 0..1 of it. 1280×720 until told.
  void SetScreenSize(int width, int height);
  Vec2 ScreenSize() const { return screenSize_; }

  // --- Gamepads, indexed 0..GamepadCount()-1 in the order they were connected. ---
  int GamepadCount() const;
  std::string GamepadName(int index) const;
  // Player `player` (0-based) reads only gamepad `gamepadIndex`; −1 goes back to every
  // gamepad. A player whose chosen gamepad is not connected reads no gamepad at all.
  void SelectGamepad(int player, int gamepadIndex);
  int SelectedGamepad(int player) const;

  // --- Real devices: one SDL event, as the window loop pumped it. ---
  void HandleEvent(const SDL_Event& event);
  // The finger id an SDL finger (touch device, finger) has while it is down, else -1; and the
  // id the next finger to go down gets. A recorder of the run reads them.
  int FingerIdOf(int64_t touchDevice, int64_t finger) const;
  int FreeFingerId() const { return touches_.FreeId(); }
  // Our number of an SDL mouse button (SDL_BUTTON_LEFT ...), -1 for one the game has none for.
  static int MouseButtonOfSdl(uint8_t sdlButton);

  // --- Scripted input (timelines, tests, the autopilot). ---
  // The axis reads `value` (both smoothed and raw) from now on, until the next override.
  void SetAxisOverride(std::string_view name, float value);
  void ClearAxisOverride(std::string_view name);
  void SetButtonHeld(std::string_view name, bool held);
  // Down for exactly the next frame.
  void PressButton(std::string_view name);
  void PressKey(KeyCode key);
  void SetKeyHeld(KeyCode key, bool held);
  // A finger event at a screen pixel (y down).
  void InjectTouch(int id, TouchPhase phase, float x, float y);
  void SetMousePosition(Vec2 position);
  void SetMouseButton(int button, bool held);
  // A gamepad known by its SDL instance id, as a recording replays it: connected (it joins the
  // list of gamepads), its buttons (SDL_GameControllerButton) and axes (SDL_GameControllerAxis,
  // SDL's raw reading), disconnected.
  void ConnectGamepad(int32_t instanceId) { GamepadById(instanceId); }
  void DisconnectGamepad(int32_t instanceId) { OnGamepadRemoved(instanceId); }
  void SetGamepadButton(int32_t instanceId, int button, bool held);
  void SetGamepadAxis(int32_t instanceId, int axis, int16_t value);
  // Lets go of every key, button and finger (the window lost focus: their releases would
  // never arrive).
  void ReleaseAll();

  void OnFrameBegin() override;

 private:
  static constexpr int ViewCount = MaxPlayers + 1;  // 0: every gamepad; 1 + p: player p

  struct AxisState {
    std::array<float, ViewCount> Smoothed{};  // keys and buttons, eased
    std::array<float, ViewCount> Raw{};
    std::array<float, ViewCount> Value{};
    std::optional<float> Override;
  };
  struct ButtonState {
    std::array<bool, ViewCount> Held{};
    std::array<bool, ViewCount> WasHeld{};
    DigitalState Scripted;
  };

  int AxisIndex(std::string_view name);
  int ButtonIndex(std::string_view name);
  static int View(int player);
  bool GamepadInView(int gamepadIndex, int view) const;
  void ReportUnknown(std::string_view kind, std::string_view name);
  void RebuildIndex();
  void UpdateAxis(const AxisBinding& binding, AxisState& state, float deltaTime);

  void OnKey(KeyCode key, bool down);
  void OnMouseButton(int button, bool down);
  void OnMouseMove(Vec2 position);
  Gamepad& GamepadById(int32_t instanceId);
  void OnGamepadAdded(int deviceIndex);
  void OnGamepadRemoved(int32_t instanceId);

  InputMap map_;
  std::map<std::string, int, std::less<>> axisIndex_;
  std::map<std::string, int, std::less<>> buttonIndex_;
  std::vector<AxisState> axes_;
  std::vector<ButtonState> buttons_;
  std::set<std::string, std::less<>> reported_;

  std::array<DigitalState, KeyCodeCount> keys_{};
  std::array<DigitalState, MouseButtonCount> mouseButtons_{};
  Vec2 mousePosition_{0.0f};
  std::vector<std::unique_ptr<Gamepad>> gamepads_;
  std::array<int, MaxPlayers> playerGamepad_;

  TouchTracker touches_;
  // SDL (touch device, finger) -> our finger id.
  std::map<std::pair<int64_t, int64_t>, int> sdlFingers_;
  int mouseTouchId_ = -1;  // the mouse's finger on a mobile platform while its button is down
  bool mobile_ = false;
  Vec2 screenSize_{1280.0f, 720.0f};
  bool reportedTouchIndex_ = false;
};

}  // namespace sk
