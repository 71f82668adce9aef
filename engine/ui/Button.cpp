/*
 * Passes a routed click on to OnClick, but only while the button is interactable.
 */
#include "engine/ui/Button.h"

namespace sk {

SK_REGISTER_TYPE(Button);

void Button::Reflect(Reflector<Button>& r) { r.Base<Selectable>(); }

void Button::HandlePointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  OnClick.Invoke();
}

}  // namespace sk
