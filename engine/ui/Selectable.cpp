/*
 * Tracks pointers by id in two lists, inside and down, and derives the selection state from them
 * on demand. The pointer handlers edit a list and raise the matching event but leave the colour
 * alone; it follows at the next RefreshVisuals, which turns CurrentState into a tint on the target
 * graphic.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace sk {

SK_REGISTER_TYPE(Selectable);

namespace {

// One entry per id keeps PointersDown a count of distinct pointers, even if a down is repeated.
void AddId(std::vector<int>& ids, int id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}
void RemoveId(std::vector<int>& ids, int id) { std::erase(ids, id); }

}  // namespace

void Selectable::Reflect(Reflector<Selectable>& r) {
  r.Field("Interactable", &Selectable::Interactable);
  r.Field("Transition", &Selectable::Transition);
  r.Field("TargetGraphic", &Selectable::TargetGraphic);
  r.Field("NormalColor", &Selectable::NormalColor);
  r.Field("HighlightedColor", &Selectable::HighlightedColor);
  r.Field("PressedColor", &Selectable::PressedColor);
  r.Field("DisabledColor", &Selectable::DisabledColor);
}

bool Selectable::IsInteractable() const { return Interactable && IsActiveAndEnabled(); }

bool Selectable::IsPressed() const { return IsInteractable() && !pointersDown_.empty(); }

// The order of the tests is the priority. Finger 0 pressed and then slid off leaves
// pointersInside_ empty and pointersDown_ holding 0, which still gives Pressed; Disabled wins over
// both.
SelectionState Selectable::CurrentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (IsPressed()) return SelectionState::Pressed;
  if (IsPointerOver()) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Graphic* Selectable::Target() const {
  if (TargetGraphic) return TargetGraphic.Get();
  return GetComponent<Graphic>();
}

void Selectable::RefreshVisuals() {
  Graphic* target = Target();
  if (!target) return;
  if (Transition != SelectableTransition::ColorTint) {
    // White is neutral in the multiplication, so this also wipes a tint left from when the
    // transition was on.
    target->SetTint(sk::Color(1.0f));
    return;
  }
  switch (CurrentState()) {
    case SelectionState::Normal:
      target->SetTint(NormalColor);
      break;
    case SelectionState::Highlighted:
      target->SetTint(HighlightedColor);
      break;
    case SelectionState::Pressed:
      target->SetTint(PressedColor);
      break;
    case SelectionState::Disabled:
      target->SetTint(DisabledColor);
      break;
  }
}

void Selectable::HandlePointerEnter(const PointerEvent& event) {
  AddId(pointersInside_, event.PointerId);
  OnPointerEnter.Invoke(event);
}

void Selectable::HandlePointerExit(const PointerEvent& event) {
  RemoveId(pointersInside_, event.PointerId);
  OnPointerExit.Invoke(event);
}

void Selectable::HandlePointerDown(const PointerEvent& event) {
  // The list changes before the event is raised, so listeners that ask IsPressed see the new
  // state.
  AddId(pointersDown_, event.PointerId);
  OnPointerDown.Invoke(event);
}

void Selectable::HandlePointerUp(const PointerEvent& event) {
  RemoveId(pointersDown_, event.PointerId);
  OnPointerUp.Invoke(event);
}

void Selectable::OnDisable() {
  // A hidden element holds no pointers: shown again it starts released and not hovered.
  pointersInside_.clear();
  // No exit or up event is raised here. A late up for a forgotten id removes nothing but still
  // raises OnPointerUp.
  pointersDown_.clear();
}

}  // namespace sk
