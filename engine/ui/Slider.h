#pragma once
// A slider: a value between MinValue and MaxValue picked by pressing or dragging along the
// slider's rectangle. It shows the value by stretching its fill rectangle from the start edge
// and by placing its handle rectangle (both usually children of the slider).
#include <utility>

#include "engine/core/Event.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"

namespace sk {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, SliderDirection> Names[] = {{"LeftToRight", SliderDirection::LeftToRight},
                                                                      {"RightToLeft", SliderDirection::RightToLeft},
                                                                      {"BottomToTop", SliderDirection::BottomToTop},
                                                                      {"TopToBottom", SliderDirection::TopToBottom}};
};

class Slider : public Selectable {
 public:
  float MinValue = 0.0f;
  float MaxValue = 1.0f;
  float Value = 0.0f;  // set it with SetValue to be told of the change
  bool WholeNumbers = false;
  SliderDirection Direction = SliderDirection::LeftToRight;
  Ref<RectTransform> FillRect;
  Ref<RectTransform> HandleRect;

  // Raised with the new value whenever SetValue or the pointer changes it.
  Event<float> OnValueChanged;

  // Clamps (and rounds with WholeNumbers), stores, and raises OnValueChanged if it changed.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0..1 between MinValue and MaxValue.
  float NormalizedValue() const;
  void SetNormalizedValue(float normalized);

  void RefreshVisuals() override;
  void HandlePointerDown(const PointerEvent& event) override;
  bool WantsDrag() const override { return true; }
  void HandleDrag(const PointerEvent& event) override;

  static void Reflect(Reflector<Slider>& r);

 private:
  float Clean(float value) const;
  void SetFromPointer(Vec2 screenPosition);
};

}  // namespace sk
