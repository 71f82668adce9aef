#pragma once
// The button type of the held touch controls (pedals, steering, hand brake, boost): besides
// clicks it tells whether it is held down and whether a pointer is inside it.
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"

class CustomButton : public sk::Button {
 public:
  // In the pressed state: a pointer is down on it and it is active and interactable.
  bool Pressed() const { return IsPressed(); }
  // Set when a pointer enters, cleared when it leaves, after the button's own handling.
  bool IsPointerInside() const { return isPointerInside_; }
  void SetIsPointerInside(bool value) { isPointerInside_ = value; }

  void HandlePointerEnter(const sk::PointerEvent& event) override;
  void HandlePointerExit(const sk::PointerEvent& event) override;
  // A hidden button holds no pointer: the pointer-inside flag drops with the pointers, so a
  // boost held when the panel is hidden does not stay on.
  void OnDisable() override;

  static void Reflect(sk::Reflector<CustomButton>& r);

 private:
  bool isPointerInside_ = false;
};
