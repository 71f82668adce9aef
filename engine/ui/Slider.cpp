/*
 * Converts between a pointer position, a 0..1 fraction and a value in the slider's range. A press
 * or drag goes through SetFromPointer and SetNormalizedValue to SetValue, which cleans the number,
 * stores it, moves the fill and handle, and then raises OnValueChanged. RefreshVisuals runs the
 * other way, from Value to anchors.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace sk {

SK_REGISTER_TYPE(Slider);

void Slider::Reflect(Reflector<Slider>& r) {
  r.Base<Selectable>();
  r.Field("MinValue", &Slider::MinValue);
  r.Field("MaxValue", &Slider::MaxValue);
  r.Field("Value", &Slider::Value);
  r.Field("WholeNumbers", &Slider::WholeNumbers);
  r.Field("Direction", &Slider::Direction);
  r.Field("FillRect", &Slider::FillRect);
  r.Field("HandleRect", &Slider::HandleRect);
}

float Slider::Clean(float value) const {
  // std::clamp needs its bounds in order, so a MinValue above MaxValue is sorted first.
  float lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
  float clean = std::clamp(value, lo, hi);
  if (WholeNumbers) clean = std::round(clean);
  return clean;
}

void Slider::SetValueWithoutNotify(float value) { Value = Clean(value); }

void Slider::SetValue(float value) {
  float clean = Clean(value);
  // Compared after cleaning: with WholeNumbers, a drag from 3.1 to 3.4 stays at 3 and raises
  // nothing.
  if (clean == Value) return;
  Value = clean;
  RefreshVisuals();
  OnValueChanged.Invoke(Value);
}

float Slider::NormalizedValue() const {
  if (MaxValue == MinValue) return 0.0f;
  // A descending range works too: from 10 down to 0, a Value of 2.5 gives -7.5 / -10 = 0.75.
  return std::clamp((Value - MinValue) / (MaxValue - MinValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(MinValue + (MaxValue - MinValue) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::RefreshVisuals() {
  Selectable::RefreshVisuals();
  float n = NormalizedValue();
  bool reversed = Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom;
  // Only this axis of the anchors is written, so the layout across the slider stays as authored.
  // At n = 0.3, RightToLeft puts the fill at 0.7..1 and the handle at 0.7.
  int axis = Direction == SliderDirection::LeftToRight || Direction == SliderDirection::RightToLeft ? 0 : 1;
  if (RectTransform* fill = FillRect.Get()) {
    // The fill spans from the start edge to the value.
    fill->AnchorMin[axis] = reversed ? 1.0f - n : 0.0f;
    fill->AnchorMax[axis] = reversed ? 1.0f : n;
  }
  if (RectTransform* handle = HandleRect.Get()) {
    float at = reversed ? 1.0f - n : n;
    handle->AnchorMin[axis] = at;
    handle->AnchorMax[axis] = at;
  }
}

void Slider::SetFromPointer(Vec2 screenPosition) {
  UIPlacement placement = RectTransform::PlacementOf(GetGameObject());
  if (!placement.Valid) return;
  auto local = placement.ToLocal(screenPosition);
  if (!local) return;
  const Vec4& r = placement.Rect;
  bool horizontal = Direction == SliderDirection::LeftToRight || Direction == SliderDirection::RightToLeft;
  // Local coordinates start at the pivot, so the rectangle's near edge is subtracted first. For a
  // width of 200 with r.x = -100, a local x of 50 gives 0.75.
  float t = horizontal ? (r.z > 0.0f ? (local->x - r.x) / r.z : 0.0f) : (r.w > 0.0f ? (local->y - r.y) / r.w : 0.0f);
  if (Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::HandlePointerDown(const PointerEvent& event) {
  Selectable::HandlePointerDown(event);
  // The base call comes first, so the slider already counts as pressed when OnValueChanged is
  // raised.
  if (IsInteractable()) SetFromPointer(event.Position);
}

void Slider::HandleDrag(const PointerEvent& event) {
  if (IsInteractable()) SetFromPointer(event.Position);
}

}  // namespace sk
