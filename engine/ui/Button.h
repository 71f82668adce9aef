#pragma once
// A button: OnClick is raised when a pointer goes down and comes up on it while it is active
// and interactable (see PointerHandler for what counts as a click).
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace sk {

class Button : public Selectable {
 public:
  Event<> OnClick;

  void HandlePointerClick(const PointerEvent& event) override;

  static void Reflect(Reflector<Button>& r);
};

}  // namespace sk
