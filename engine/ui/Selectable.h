#pragma once
// Base of the interactive UI elements (Button, Slider): whether it takes input, which pointers
// are over it and down on it, and the colour tint of its target graphic by state.
//
// It is pressed while a pointer that went down on it is still down, and it is active and
// interactable; the pointer does not have to stay over it. Pointer notifications are raised
// whether or not it is interactable; only pressing, clicking and dragging need it to be.
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerHandler.h"

namespace sk {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
enum class SelectableTransition { None, ColorTint };

template <>
struct EnumNames<SelectableTransition> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, SelectableTransition> Names[] = {
      {"None", SelectableTransition::None}, {"ColorTint", SelectableTransition::ColorTint}};
};

class Selectable : public Component, public PointerHandler {
 public:
  bool Interactable = true;
  SelectableTransition Transition = SelectableTransition::ColorTint;
  Ref<Graphic> TargetGraphic;  // tinted by state; none: the graphic on this object
  sk::Color NormalColor{1.0f};
  sk::Color HighlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  sk::Color PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  sk::Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Active, enabled and Interactable.
  bool IsInteractable() const;
  bool IsPressed() const;
  // Some pointer is over it.
  bool IsPointerOver() const { return !pointersInside_.empty(); }
  int PointersDown() const { return static_cast<int>(pointersDown_.size()); }
  SelectionState CurrentState() const;

  Event<const PointerEvent&> OnPointerEnter;
  Event<const PointerEvent&> OnPointerExit;
  Event<const PointerEvent&> OnPointerDown;
  Event<const PointerEvent&> OnPointerUp;

  // Brings the tint (and what subclasses show) up to date; the canvas calls it before drawing.
  virtual void RefreshVisuals();

  void HandlePointerEnter(const PointerEvent& event) override;
  void HandlePointerExit(const PointerEvent& event) override;
  void HandlePointerDown(const PointerEvent& event) override;
  void HandlePointerUp(const PointerEvent& event) override;

  void OnDisable() override;

  static void Reflect(Reflector<Selectable>& r);

 protected:
  Graphic* Target() const;

 private:
  std::vector<int> pointersInside_;
  std::vector<int> pointersDown_;
};

}  // namespace sk
