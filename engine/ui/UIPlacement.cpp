/*
 * Maps between an element's own units, y up, and screen pixels, y down, through the pivot pixel
 * and two axis steps. ToLocal inverts that map and Contains tests in local space, so rotated
 * elements are hit exactly. Drawing goes the other way, through Quad.
 */
#include "engine/ui/UIPlacement.h"

#include <algorithm>
#include <cmath>

namespace sk {

// Solves d = AxisX * x + AxisY * y by Cramer's rule. With default axes and origin (100, 100),
// pixel (110, 80) gives d = (10, -20), det = -1 and local (10, 20).
std::optional<Vec2> UIPlacement::ToLocal(Vec2 screen) const {
  float det = AxisX.x * AxisY.y - AxisY.x * AxisX.y;
  if (std::abs(det) < 1e-12f) return std::nullopt;
  Vec2 d = screen - Origin;
  return Vec2((d.x * AxisY.y - AxisY.x * d.y) / det, (AxisX.x * d.y - d.x * AxisX.y) / det);
}

bool UIPlacement::Contains(Vec2 screen) const {
  if (!Valid) return false;
  auto local = ToLocal(screen);
  if (!local) return false;
  return local->x >= Rect.x && local->x <= Rect.x + Rect.z && local->y >= Rect.y && local->y <= Rect.y + Rect.w;
}

Vec4 UIPlacement::ScreenBounds() const {
  Vec2 corners[4] = {ToScreen(Vec2(Rect.x, Rect.y)), ToScreen(Vec2(Rect.x + Rect.z, Rect.y)),
                     ToScreen(Vec2(Rect.x, Rect.y + Rect.w)), ToScreen(Vec2(Rect.x + Rect.z, Rect.y + Rect.w))};
  Vec2 lo = corners[0], hi = corners[0];
  for (const Vec2& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  return Vec4(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

float UIPlacement::ScreenAngle() const { return glm::degrees(std::atan2(AxisX.y, AxisX.x)); }

UIQuad UIPlacement::Quad(Vec4 localRect, Vec2 uvMin, Vec2 uvMax, Color color, const Texture* texture) const {
  UIQuad quad;
  Vec2 center = ToScreen(Vec2(localRect.x + localRect.z * 0.5f, localRect.y + localRect.w * 0.5f));
  // Axis lengths carry the scale only; the turn goes separately into Rotation.
  Vec2 half(localRect.z * glm::length(AxisX) * 0.5f, localRect.w * glm::length(AxisY) * 0.5f);
  quad.Min = center - half;
  quad.Max = center + half;
  quad.UvMin = uvMin;
  quad.UvMax = uvMax;
  quad.QuadColor = color;
  quad.QuadTexture = texture;
  float angle = ScreenAngle();
  // Snap away float dust so an unrotated interface stays exactly axis-aligned.
  quad.Rotation = std::abs(angle) < 1e-3f ? 0.0f : angle;
  return quad;
}

}  // namespace sk
