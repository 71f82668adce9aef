#pragma once
// The rectangle of a UI element, kept next to its Transform, relative to the rectangle of
// its parent element (the canvas at the top). Units are canvas units (pixels of the
// 1920×1080 reference screen for a scaling canvas), y up, as interface layouts are authored:
//   anchors   AnchorMin/AnchorMax: points of the parent rectangle, 0..1 each way; equal
//             anchors pin the element to one point, different ones stretch it with the parent;
//   size      the anchors' span plus SizeDelta;
//   pivot     0..1 within the element: what AnchoredPosition places and what it turns about;
//   position  AnchoredPosition: from the anchors' reference point (the point of the anchor
//             span at the pivot's fraction) to the pivot.
// The Transform's local rotation about z (counter-clockwise) and its x/y scale turn and scale
// the element about its pivot. An object under a canvas without a RectTransform fills its
// parent.
#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UIPlacement.h"

namespace sk {

class GameObject;

class RectTransform : public Component {
 public:
  Vec2 AnchorMin{0.5f};
  Vec2 AnchorMax{0.5f};
  Vec2 Pivot{0.5f};
  Vec2 AnchoredPosition{0.0f};
  float AnchoredPositionZ = 0.0f;  // depth, for elements of world-space canvases
  Vec2 SizeDelta{100.0f};

  Vec3 AnchoredPosition3D() const { return Vec3(AnchoredPosition, AnchoredPositionZ); }
  void SetAnchoredPosition3D(Vec3 position);
  // x, y (bottom-left), width, height in canvas units relative to the pivot.
  Vec4 Rect() const;
  // The size in canvas units.
  Vec2 Size() const;
  // Where the pivot sits relative to the parent's pivot, in the parent's units (an element's
  // "local position"); setting it moves AnchoredPosition by the difference.
  Vec2 LocalPosition() const;
  void SetLocalPosition(Vec2 position);

  // Where this element is on the screen now (invalid when not under an active canvas).
  UIPlacement Placement() const;
  // The axis-aligned box it covers in screen pixels: x, y (top-left, y down), width, height.
  Vec4 ScreenRect() const;
  // Its centre in screen pixels.
  Vec2 ScreenCenter() const;
  bool ContainsScreenPoint(Vec2 pixel) const;

  // The placement of any object under a canvas (with or without a RectTransform).
  static UIPlacement PlacementOf(const GameObject& object);
  // The placement of a child given its parent's.
  static UIPlacement ChildPlacement(const UIPlacement& parent, const GameObject& child);
  static void Reflect(Reflector<RectTransform>& r);

 private:
  // Lays an element (null: one that fills its parent) into its parent's rectangle: the pivot
  // in the parent's units, and the element's own rectangle relative to that pivot.
  static void Layout(const Vec4& parentRect, const RectTransform* rect, Vec2& pivotInParent, Vec4& ownRect);
};

}  // namespace sk
