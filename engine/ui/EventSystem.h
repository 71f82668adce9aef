#pragma once
// Routes pointers to the user interface: the mouse and every finger, each tracked on its own
// by its id, go to the topmost element under them that catches pointers (drawing order:
// canvases by SortOrder, then hierarchy order, later on top), with the enter / exit / down /
// up / click / drag semantics described in PointerHandler.h.
//
// Each frame (OnFrameBegin) it reads the engine's Input module when there is one: the mouse
// (unless the desktop acts as a mobile device, where Input turns the mouse into a finger) and
// the touches. Add this module after the Input module so it reads the frame's fresh state.
// The same routing is reachable directly: PointerDown / PointerMove / PointerUp, and
// ClickPath, which presses and releases an element by its object path (scripted runs).
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/Types.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerCapture.h"
#include "engine/ui/PointerEvent.h"

namespace sk {

class Canvas;
class GameObject;

class EventSystem : public EngineModule {
 public:
  static constexpr int MousePointer = -1;
  static constexpr int ScriptedPointer = -2;

  EventSystem();
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The engine's event system, or null when there is no engine or it has none.
  static EventSystem* Current();

  // Pixels a pressed pointer must move before it drags.
  float DragThreshold = 10.0f;
  // Read the Input module each frame (off: only the calls below feed it).
  bool ReadInput = true;

  // --- pointers, in screen pixels (y down) ---
  void PointerDown(int pointerId, Vec2 position);
  void PointerMove(int pointerId, Vec2 position);
  void PointerUp(int pointerId, Vec2 position);
  // The pointer was taken away (focus lost): released without a click.
  void PointerCancel(int pointerId);
  bool IsPointerDown(int pointerId) const;
  // The object the pointer pressed (the handler object), null when none.
  GameObject* PressedObject(int pointerId) const;
  GameObject* HoveredObject(int pointerId) const;

  // --- what is under a screen point ---
  // Is there UI that catches pointers at this pixel?
  bool IsPointerOverUI(Vec2 screenPoint) const;
  // The same at a pointer's last position (false for a pointer not seen).
  bool IsPointerOverUI(int pointerId) const;
  // The topmost element that catches pointers at the pixel, or null.
  GameObject* Raycast(Vec2 screenPoint) const;
  // Every one of them, topmost first.
  std::vector<GameObject*> RaycastAll(Vec2 screenPoint) const;

  // Presses and releases the button named by an object path ("Canvas/Menu/PlayButton") at
  // its centre, through the same routing as a finger. False (with an error line) when the
  // path names no active object with an interactable Button, or something else covers it.
  bool ClickPath(std::string_view path);

  // A layer over every canvas that takes the pointers while it covers the screen (null: none).
  // While it does, the mouse and fingers reach it alone, presses under way are cancelled and
  // ClickPath refuses, since the player could not reach the element either.
  void SetCapture(PointerCapture* capture) { capture_ = capture; }
  PointerCapture* Capture() const { return capture_; }

  void OnFrameBegin() override;

  // Canvases register themselves (OnEnable / OnDisable).
  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);
  const std::vector<Canvas*>& Canvases() const { return canvases_; }

 private:
  struct Pointer {
    Vec2 Position{0.0f};
    Vec2 PressPosition{0.0f};
    bool Down = false;
    bool Dragging = false;
    bool ClickAllowed = false;
    Ref<GameObject> Hovered;  // handler object under the pointer
    Ref<GameObject> Pressed;  // handler object that heard down
    Ref<GameObject> Dragged;  // handler object that hears the drag
    Ref<GameObject> DragCandidate;
  };

  Pointer& Get(int pointerId);
  void UpdateHover(int pointerId, Pointer& pointer, GameObject* hit);
  void ReadInputModule();
  // Feeds the capturing layer instead of the canvases; false when nothing captures.
  bool ReadInputCaptured();
  bool Release(int pointerId, Vec2 position, bool allowClick);

  std::vector<Canvas*> canvases_;
  std::map<int, Pointer> pointers_;
  PointerCapture* capture_ = nullptr;
  bool mouseWasDown_ = false;
  Vec2 lastMouse_{-1.0f};
};

}  // namespace sk
