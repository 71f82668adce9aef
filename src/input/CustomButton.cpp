/*
 * Extends the engine's button with a pointer-inside flag: entering sets it, leaving or disabling
 * clears it, each time after the base class has run.
 */
#include "input/CustomButton.h"

void CustomButton::HandlePointerEnter(const sk::PointerEvent& event) {
  sk::Button::HandlePointerEnter(event);
  isPointerInside_ = true;
}

void CustomButton::HandlePointerExit(const sk::PointerEvent& event) {
  sk::Button::HandlePointerExit(event);
  isPointerInside_ = false;
}

void CustomButton::OnDisable() {
  sk::Button::OnDisable();
  isPointerInside_ = false;
}

void CustomButton::Reflect(sk::Reflector<CustomButton>& r) { r.Base<sk::Button>(); }

SK_REGISTER_TYPE(CustomButton);
