/*
 * Turns anchors, pivot, offset and size into rectangles and screen placements. Layout does the
 * arithmetic for one element inside its parent's rectangle; ChildPlacement adds rotation and
 * scale, and PlacementOf recurses up to the root canvas, composing one step per level on the way
 * back. Results are not kept here, so a query walks the ancestors again and sees changed fields at
 * once.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace sk {

SK_REGISTER_TYPE(RectTransform);

void RectTransform::Reflect(Reflector<RectTransform>& r) {
  r.Field("AnchorMin", &RectTransform::AnchorMin);
  r.Field("AnchorMax", &RectTransform::AnchorMax);
  r.Field("Pivot", &RectTransform::Pivot);
  r.Field("AnchoredPosition", &RectTransform::AnchoredPosition);
  r.Field("AnchoredPositionZ", &RectTransform::AnchoredPositionZ);
  r.Field("SizeDelta", &RectTransform::SizeDelta);
}

void RectTransform::SetAnchoredPosition3D(Vec3 position) {
  AnchoredPosition = Vec2(position);
  AnchoredPositionZ = position.z;
}

// With a parent 200 wide starting at x = -100, anchors 0 and 1, SizeDelta.x -20 and pivot 0.5, lo
// is -100 and hi 100: the width is 180, the pivot lands at 0 and ownRect.x is -90. The pivot's
// fraction is taken of the anchor span, not of the final size, so SizeDelta does not move the
// pivot.
void RectTransform::Layout(const Vec4& parentRect, const RectTransform* rect, Vec2& pivotInParent, Vec4& ownRect) {
  Vec2 parentMin(parentRect.x, parentRect.y), parentSize(parentRect.z, parentRect.w);
  Vec2 anchorMin = rect ? rect->AnchorMin : Vec2(0.0f);
  Vec2 anchorMax = rect ? rect->AnchorMax : Vec2(1.0f);
  Vec2 pivot = rect ? rect->Pivot : Vec2(0.5f);
  Vec2 lo = parentMin + anchorMin * parentSize;
  Vec2 hi = parentMin + anchorMax * parentSize;
  Vec2 size = (hi - lo) + (rect ? rect->SizeDelta : Vec2(0.0f));
  pivotInParent = lo + (hi - lo) * pivot + (rect ? rect->AnchoredPosition : Vec2(0.0f));
  ownRect = Vec4(-size.x * pivot.x, -size.y * pivot.y, size.x, size.y);
}

Vec4 RectTransform::Rect() const {
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) return canvas->RootPlacement().Rect;
  Vec2 parentSize(0.0f);
  if (Transform* parent = GetTransform().Parent()) {
    UIPlacement placement = PlacementOf(parent->GetGameObject());
    parentSize = Vec2(placement.Rect.z, placement.Rect.w);
  }
  Vec2 pivot;
  Vec4 own;
  // The parent's corner would shift only the pivot, which is dropped here, so its size is enough.
  Layout(Vec4(0.0f, 0.0f, parentSize.x, parentSize.y), this, pivot, own);
  return own;
}

Vec2 RectTransform::Size() const {
  Vec4 rect = Rect();
  return Vec2(rect.z, rect.w);
}

Vec2 RectTransform::LocalPosition() const {
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) return Vec2(0.0f);
  Vec4 parentRect(0.0f);
  if (Transform* parent = GetTransform().Parent()) parentRect = PlacementOf(parent->GetGameObject()).Rect;
  Vec2 pivot;
  Vec4 own;
  Layout(parentRect, this, pivot, own);
  return pivot;
}

void RectTransform::SetLocalPosition(Vec2 position) { AnchoredPosition += position - LocalPosition(); }

UIPlacement RectTransform::ChildPlacement(const UIPlacement& parent, const GameObject& child) {
  UIPlacement placement;
  placement.Valid = parent.Valid;
  Vec2 pivot;
  Layout(parent.Rect, child.GetComponent<RectTransform>(), pivot, placement.Rect);
  const Transform& transform = child.GetTransform();
  float angle = glm::radians(transform.LocalEulerAngles().z);
  Vec2 scale(transform.LocalScale());
  float c = std::cos(angle), s = std::sin(angle);
  // The pivot is in the parent's units and must go through the parent's axes, before this
  // element's turn and scale.
  placement.Origin = parent.ToScreen(pivot);
  // A turn of 90 degrees makes AxisX the parent's AxisY, and AxisY the parent's negated AxisX.
  // Scale goes into the axes and not into Rect, so children inherit it while sizes stay in
  // unscaled units.
  placement.AxisX = (parent.AxisX * c + parent.AxisY * s) * scale.x;
  placement.AxisY = (parent.AxisY * c - parent.AxisX * s) * scale.y;
  return placement;
}

UIPlacement RectTransform::PlacementOf(const GameObject& object) {
  if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) return canvas->RootPlacement();
  GameObject* parent = object.ParentObject();
  if (!parent) return UIPlacement{};  // not under a canvas
  return ChildPlacement(PlacementOf(*parent), object);
}

UIPlacement RectTransform::Placement() const { return PlacementOf(GetGameObject()); }

Vec4 RectTransform::ScreenRect() const { return Placement().ScreenBounds(); }

Vec2 RectTransform::ScreenCenter() const { return Placement().Center(); }

bool RectTransform::ContainsScreenPoint(Vec2 pixel) const { return Placement().Contains(pixel); }

}  // namespace sk
