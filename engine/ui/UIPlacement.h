#pragma once
// Where a UI element lies on the screen: its rectangle in its own units (relative to its
// pivot, y up) and the map from those units to screen pixels (y down). The map is affine: the
// pivot's pixel and the pixel steps of one unit along the element's x and y; rotations and
// scales of the element and its parents are in those two steps.
#include <optional>

#include "engine/core/Types.h"
#include "engine/render/device/UIQuad.h"

namespace sk {

class Texture;

struct UIPlacement {
  Vec2 Origin{0.0f};        // screen pixel of the pivot
  Vec2 AxisX{1.0f, 0.0f};   // pixels per unit along the element's x (right)
  Vec2 AxisY{0.0f, -1.0f};  // pixels per unit along the element's y (up on screen)
  Vec4 Rect{0.0f};          // x, y (bottom-left corner), width, height in units, from the pivot
  bool Valid = false;       // false: not on the screen (no canvas above, behind the camera)

  Vec2 ToScreen(Vec2 local) const { return Origin + AxisX * local.x + AxisY * local.y; }
  // The local point at a screen pixel; nothing when the map is degenerate.
  std::optional<Vec2> ToLocal(Vec2 screen) const;
  bool Contains(Vec2 screen) const;
  // Screen pixel of the rectangle's centre.
  Vec2 Center() const { return ToScreen(Vec2(Rect.x + Rect.z * 0.5f, Rect.y + Rect.w * 0.5f)); }
  // The axis-aligned screen box around the rectangle: x, y (top-left), width, height.
  Vec4 ScreenBounds() const;
  // Clockwise turn on screen of the element's x axis, degrees.
  float ScreenAngle() const;

  // A screen quad covering a rectangle given in this element's units, with the texture
  // coordinates at its bottom-left and top-right corners.
  UIQuad Quad(Vec4 localRect, Vec2 uvMin, Vec2 uvMax, Color color, const Texture* texture) const;
};

}  // namespace sk
