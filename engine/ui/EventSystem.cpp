/*
 * Keeps one Pointer record per id and turns presses, moves and releases into calls on
 * PointerHandler components. Each call raycasts the canvases, climbs from the topmost hit to the
 * nearest object with a handler, updates the hover, and then sends the press, drag or release.
 * Input arrives from OnFrameBegin through ReadInputModule, from ClickPath, or by calling the
 * pointer methods directly; a capturing layer takes the frame's input before the canvases do.
 * Handlers may call back into this class or destroy objects, so records are looked up again after
 * sending and state is changed before it.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace sk {

namespace {

// The enabled handlers on one object, held by handle: a handler may destroy things.
std::vector<Ref<Component>> HandlersOn(GameObject* object) {
  std::vector<Ref<Component>> handlers;
  if (!object) return handlers;
  for (const auto& component : object->Components())
    if (dynamic_cast<PointerHandler*>(component.get()) && !component->IsDestroyed() && component->IsActiveAndEnabled())
      handlers.emplace_back(component.get());
  return handlers;
}

// The first object from `hit` up through its parents with a handler.
GameObject* HandlerObject(GameObject* hit) {
  // A hit on a label inside a button ends at the button when the label has no handler of its own.
  for (GameObject* object = hit; object; object = object->ParentObject())
    if (!HandlersOn(object).empty()) return object;
  return nullptr;
}

// Climbs separately from HandlerObject and passes over handlers that want no drags. For a button
// inside a scrolling panel, the button takes the press and the panel becomes the drag candidate.
GameObject* DragHandlerObject(GameObject* hit) {
  for (GameObject* object = hit; object; object = object->ParentObject())
    for (auto& handler : HandlersOn(object))
      if (dynamic_cast<PointerHandler*>(handler.Get())->WantsDrag()) return object;
  return nullptr;
}

template <typename Call>
void Send(GameObject* target, Call call) {
  // The list is fixed before the first call, so each handler is checked again: an earlier one may
  // have destroyed or disabled it.
  for (auto& handler : HandlersOn(target))
    if (handler && handler->IsActiveAndEnabled()) call(*dynamic_cast<PointerHandler*>(handler.Get()));
}

}  // namespace

// Collects canvases that were enabled before this module existed, whose OnEnable found no event
// system to register with.
EventSystem::EventSystem() {
  if (!Engine::Exists()) return;
  for (Scene* scene : Engine::Get().LoadedScenes())
    for (GameObject* object : scene->AllObjects())
      for (Canvas* canvas : object->GetComponents<Canvas>())
        if (canvas->IsActiveAndEnabled()) Register(canvas);
}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::Current() { return Engine::Exists() ? Engine::Get().GetModule<EventSystem>() : nullptr; }

void EventSystem::Register(Canvas* canvas) {
  // Registering twice keeps a single entry, so a canvas is not hit-tested twice.
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void EventSystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 point) const {
  std::vector<GameObject*> hits;
  for (Canvas* canvas : Canvas::RootCanvases())
    canvas->VisitElements([&](GameObject& object, const UIPlacement& placement) {
      for (const auto& component : object.Components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        if (graphic && graphic->RaycastTarget && !graphic->IsDestroyed() && graphic->IsActiveAndEnabled() &&
            placement.Contains(point)) {
          // One matching graphic is enough, and stopping here lists the object once. No handler is
          // required: a plain graphic that is a raycast target still blocks whatever lies beneath
          // it.
          hits.push_back(&object);
          break;
        }
      }
    });
  std::reverse(hits.begin(), hits.end());  // drawn last is on top
  return hits;
}

GameObject* EventSystem::Raycast(Vec2 point) const {
  std::vector<GameObject*> hits = RaycastAll(point);
  return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverUI(Vec2 screenPoint) const { return Raycast(screenPoint) != nullptr; }

bool EventSystem::IsPointerOverUI(int pointerId) const {
  auto found = pointers_.find(pointerId);
  // Raycasts afresh at the stored position, so the answer follows the present layout rather than
  // the last recorded hover.
  return found != pointers_.end() && IsPointerOverUI(found->second.Position);
}

bool EventSystem::IsPointerDown(int pointerId) const {
  auto found = pointers_.find(pointerId);
  return found != pointers_.end() && found->second.Down;
}

GameObject* EventSystem::PressedObject(int pointerId) const {
  auto found = pointers_.find(pointerId);
  return found != pointers_.end() ? found->second.Pressed.Get() : nullptr;
}

GameObject* EventSystem::HoveredObject(int pointerId) const {
  auto found = pointers_.find(pointerId);
  return found != pointers_.end() ? found->second.Hovered.Get() : nullptr;
}

// Creates the record on first use. The const queries use find instead, so merely asking about a
// pointer does not make it known.
EventSystem::Pointer& EventSystem::Get(int pointerId) { return pointers_[pointerId]; }

void EventSystem::UpdateHover(int pointerId, Pointer& pointer, GameObject* over) {
  GameObject* previous = pointer.Hovered.Get();
  // Hover is compared by handler object, so moving between parts of the same button sends nothing.
  if (previous == over) return;
  PointerEvent event{pointerId, pointer.Position, pointer.PressPosition, Vec2(0.0f), pointer.Dragging, over};
  // Stored before sending, so a handler that asks for the hovered object gets the new one; exit
  // goes out before enter.
  pointer.Hovered = over;
  if (previous) Send(previous, [&](PointerHandler& h) { h.HandlePointerExit(event); });
  if (over) Send(over, [&](PointerHandler& h) { h.HandlePointerEnter(event); });
}

void EventSystem::PointerDown(int pointerId, Vec2 position) {
  // A second press without a release first ends the old one without a click, so the object pressed
  // before still hears its up.
  if (IsPointerDown(pointerId)) Release(pointerId, Get(pointerId).Position, false);
  Pointer& pointer = Get(pointerId);
  pointer.Position = position;
  GameObject* hit = Raycast(position);
  GameObject* handler = HandlerObject(hit);
  // Enter is sent before down, even for a finger that was not hovering beforehand.
  UpdateHover(pointerId, Get(pointerId), handler);
  // The enter and exit handlers may have released this pointer and erased its record, so the
  // reference is fetched again.
  Pointer& p = Get(pointerId);
  p.Down = true;
  p.Dragging = false;
  p.PressPosition = position;
  p.Pressed = handler;
  p.Dragged = nullptr;
  p.DragCandidate = DragHandlerObject(hit);
  p.ClickAllowed = handler != nullptr;
  PointerEvent event{pointerId, position, position, Vec2(0.0f), false, hit};
  if (handler) Send(handler, [&](PointerHandler& h) { h.HandlePointerDown(event); });
}

void EventSystem::PointerMove(int pointerId, Vec2 position) {
  Pointer& pointer = Get(pointerId);
  // Must be taken before Position is overwritten on the next line.
  Vec2 delta = position - pointer.Position;
  pointer.Position = position;
  GameObject* hit = Raycast(position);
  // A finger hovers only while it touches; the mouse always does.
  if (pointer.Down || pointerId == MousePointer) UpdateHover(pointerId, pointer, HandlerObject(hit));
  Pointer& p = Get(pointerId);
  if (!p.Down) {
    // Get made a record for this finger even though it is not touching; erasing it keeps it
    // unknown to the queries.
    if (pointerId != MousePointer) pointers_.erase(pointerId);
    return;
  }
  // The distance is measured from the press point, not from the last move. Pressed at (100, 100)
  // with a threshold of 10, a move to (106, 100) does nothing and one to (106, 108) starts the
  // drag, with a delta of only (0, 8). Once begun, the drag goes on even if the pointer returns.
  if (!p.Dragging && p.DragCandidate && glm::distance(position, p.PressPosition) >= DragThreshold) {
    p.Dragging = true;
    p.Dragged = p.DragCandidate;
    PointerEvent begin{pointerId, position, p.PressPosition, delta, true, hit};
    if (p.Dragged != p.Pressed) {
      // Something else takes the drag (a scrolling panel under a button): the press is off.
      GameObject* pressed = p.Pressed.Get();
      // Cleared before the up is sent, so Release later sends neither a second up nor a click to
      // this object.
      p.Pressed = nullptr;
      p.ClickAllowed = false;
      if (pressed) Send(pressed, [&](PointerHandler& h) { h.HandlePointerUp(begin); });
    }
    // Fetched again because the up handler may have ended the press; Send ignores a null target.
    Send(Get(pointerId).Dragged.Get(), [&](PointerHandler& h) { h.HandleBeginDrag(begin); });
  }
  // The move that starts a drag also sends a first HandleDrag, unless the begin handler has ended
  // the drag in the meantime.
  Pointer& q = Get(pointerId);
  if (q.Dragging && q.Dragged) {
    PointerEvent drag{pointerId, position, q.PressPosition, delta, true, hit};
    Send(q.Dragged.Get(), [&](PointerHandler& h) { h.HandleDrag(drag); });
  }
}

// Common end of PointerUp, PointerCancel and ClickPath. Sends up, then click, then end of drag,
// and returns whether a click was sent.
bool EventSystem::Release(int pointerId, Vec2 position, bool allowClick) {
  Pointer& pointer = Get(pointerId);
  Vec2 delta = position - pointer.Position;
  pointer.Position = position;
  GameObject* hit = Raycast(position);
  GameObject* handler = HandlerObject(hit);
  bool clicked = false;
  if (pointer.Down) {
    GameObject* pressed = pointer.Pressed.Get();
    GameObject* dragged = pointer.Dragging ? pointer.Dragged.Get() : nullptr;
    // A click needs the release to land on the same handler object as the press. Straying off and
    // back still clicks, as does a drag taken by the pressed object itself; a drag taken by
    // another object cleared ClickAllowed.
    bool click = allowClick && pointer.ClickAllowed && pressed && pressed == handler;
    PointerEvent event{pointerId, position, pointer.PressPosition, delta, pointer.Dragging, hit};
    // The press is wiped before any handler runs, so one that cancels or presses this pointer
    // again does not get the same up twice.
    pointer.Down = false;
    pointer.Dragging = false;
    pointer.Pressed = nullptr;
    pointer.Dragged = nullptr;
    pointer.DragCandidate = nullptr;
    pointer.ClickAllowed = false;
    if (pressed) Send(pressed, [&](PointerHandler& h) { h.HandlePointerUp(event); });
    if (click) {
      Send(pressed, [&](PointerHandler& h) { h.HandlePointerClick(event); });
      clicked = true;
    }
    if (dragged) Send(dragged, [&](PointerHandler& h) { h.HandleEndDrag(event); });
  }
  if (pointerId == MousePointer) {
    UpdateHover(pointerId, Get(pointerId), handler);
  } else {
    // A lifted finger leaves whatever it was over.
    UpdateHover(pointerId, Get(pointerId), nullptr);
    // Fingers are forgotten once lifted, while the mouse keeps its record and its hover.
    pointers_.erase(pointerId);
  }
  return clicked;
}

void EventSystem::PointerUp(int pointerId, Vec2 position) { Release(pointerId, position, true); }

void EventSystem::PointerCancel(int pointerId) {
  auto found = pointers_.find(pointerId);
  if (found == pointers_.end()) return;
  // Released where it was last seen, so the event carries a zero delta; an unknown pointer is
  // ignored above.
  Release(pointerId, found->second.Position, false);
}

bool EventSystem::ClickPath(std::string_view path) {
  if (capture_ && capture_->CapturesPointers()) {
    Log::Error("ui: cannot click \"{0}\": a full-screen layer covers the screen", path);
    return false;
  }
  GameObject* object = Engine::Exists() ? GameObject::Find(path) : nullptr;
  if (!object) {
    Log::Error("ui: cannot click \"{0}\": no active object has that path", path);
    return false;
  }
  Button* button = object->GetComponent<Button>();
  if (!button || !button->IsInteractable()) {
    Log::Error("ui: cannot click \"{0}\": {1}", path, button ? "the button is not interactable" : "it is not a button");
    return false;
  }
  UIPlacement placement = RectTransform::PlacementOf(*object);
  if (!placement.Valid) {
    Log::Error("ui: cannot click \"{0}\": it is not on a shown canvas", path);
    return false;
  }
  Vec2 center = placement.Center();
  GameObject* hit = Raycast(center);
  // Compares handler objects, so the button's own label may lie over its centre, but a child with
  // its own handler there counts as covering it.
  if (HandlerObject(hit) != object) {
    Log::Error("ui: cannot click \"{0}\": {1} at its centre ({2}, {3})", path,
               hit ? "\"" + hit->Path() + "\" covers it" : std::string("nothing catches pointers"), center.x, center.y);
    return false;
  }
  // Ends a scripted press left over from direct PointerDown calls before starting a new one.
  if (IsPointerDown(ScriptedPointer)) PointerCancel(ScriptedPointer);
  PointerDown(ScriptedPointer, center);
  // Still false if handling the press moved or hid the button, since the release then lands on
  // something else.
  return Release(ScriptedPointer, center, true);
}

bool EventSystem::ReadInputCaptured() {
  if (!capture_ || !capture_->CapturesPointers()) return false;
  Input* input = Input::Current();
  // Ids are gathered first because PointerCancel erases fingers from the map being walked.
  std::vector<int> down;
  for (const auto& [id, pointer] : pointers_)
    if (pointer.Down) down.push_back(id);
  for (int id : down) PointerCancel(id);
  // Even without input the answer is true, so the canvases receive nothing while the layer
  // captures.
  if (!input) return true;
  if (!input->MobilePlatform()) {
    // Kept current so that a mouse resting since the capture does not count as moved once the
    // canvases are read again.
    lastMouse_ = input->Mouse();
    if (input->MouseButtonUp(0)) capture_->CapturedClick(input->Mouse());
  }
  for (const Touch& touch : input->Touches())
    if (touch.Phase == TouchPhase::Ended) capture_->CapturedClick(touch.Position);
  return true;
}

void EventSystem::ReadInputModule() {
  if (ReadInputCaptured()) return;
  Input* input = Input::Current();
  if (!input) return;
  if (!input->MobilePlatform()) {
    // A mobile platform makes the mouse a finger: it then arrives with the touches.
    Vec2 mouse = input->Mouse();
    // Moves are routed only when the position changes, and before the buttons, so a press starts
    // from the current position.
    if (mouse != lastMouse_) PointerMove(MousePointer, mouse);
    lastMouse_ = mouse;
    if (input->MouseButtonDown(0)) PointerDown(MousePointer, mouse);
    // Down is handled before up, so a press and release within one frame still clicks. A release
    // whose press was cancelled meanwhile is ignored.
    if (input->MouseButtonUp(0) && IsPointerDown(MousePointer)) PointerUp(MousePointer, mouse);
  }
  for (const Touch& touch : input->Touches()) {
    switch (touch.Phase) {
      case TouchPhase::Began:
        PointerDown(touch.FingerId, touch.Position);
        break;
      case TouchPhase::Moved:
        PointerMove(touch.FingerId, touch.Position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
        PointerUp(touch.FingerId, touch.Position);
        break;
      // The pressed object hears an up but no click.
      case TouchPhase::Canceled:
        PointerCancel(touch.FingerId);
        break;
    }
  }
}

void EventSystem::OnFrameBegin() {
  // With ReadInput off, the capturing layer is not fed either, as that happens inside
  // ReadInputModule.
  if (ReadInput) ReadInputModule();
}

}  // namespace sk
