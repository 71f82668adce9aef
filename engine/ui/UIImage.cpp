#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>

namespace sk {

SK_REGISTER_TYPE(UIImage);

void UIImage::Reflect(Reflector<UIImage>& r) {
  r.Base<Graphic>();
  r.Field("Sprite", &UIImage::Sprite);
  r.Field("FillMethod", &UIImage::FillMethod);
  r.Field("FillAmount", &UIImage::FillAmount);
  r.Field("FillOrigin", &UIImage::FillOrigin);
  r.Field("FillClockwise", &UIImage::FillClockwise);
}

void UIImage::Populate(const UIPlacement& placement, std::vector<UIQuad>& out) const {
  sk::Color color = DrawnColor();
  const Vec4& r = placement.Rect;
  if (color.w <= 0.0f || r.z <= 0.0f || r.w <= 0.0f) return;
  const Texture* texture = Sprite.Get();
  float amount = FillMethod == sk::FillMethod::None ? 1.0f : std::clamp(FillAmount, 0.0f, 1.0f);
  if (amount <= 0.0f) return;
  if (amount >= 1.0f) {
    out.push_back(placement.Quad(r, Vec2(0.0f), Vec2(1.0f), color, texture));
    return;
  }
  switch (FillMethod) {
    case sk::FillMethod::Horizontal: {
      bool fromRight = FillOrigin == 1;
      float u0 = fromRight ? 1.0f - amount : 0.0f, u1 = fromRight ? 1.0f : amount;
      out.push_back(placement.Quad(Vec4(r.x + r.z * u0, r.y, r.z * amount, r.w), Vec2(u0, 0.0f), Vec2(u1, 1.0f), color, texture));
      break;
    }
    case sk::FillMethod::Vertical: {
      bool fromTop = FillOrigin == 1;
      float v0 = fromTop ? 1.0f - amount : 0.0f, v1 = fromTop ? 1.0f : amount;
      out.push_back(placement.Quad(Vec4(r.x, r.y + r.w * v0, r.z, r.w * amount), Vec2(0.0f, v0), Vec2(1.0f, v1), color, texture));
      break;
    }
    case sk::FillMethod::Radial360: PopulateRadial(placement, amount, out); break;
    case sk::FillMethod::None: break;
  }
}

void UIImage::PopulateRadial(const UIPlacement& placement, float amount, std::vector<UIQuad>& out) const {
  // The sector is drawn as thin vertical strips: within one column the covered part is one or
  // two spans, found exactly from the angles of the column's ends. Strips about a pixel wide
  // make the edge as sharp as the screen can show.
  sk::Color color = DrawnColor();
  const Texture* texture = Sprite.Get();
  const Vec4& r = placement.Rect;
  float pixels = r.z * glm::length(placement.AxisX);
  int half = std::clamp(static_cast<int>(std::ceil(pixels * 0.5f)), 1, 256);
  // Clock angle in the rectangle's proportions: 0 at the top, growing clockwise.
  static constexpr float OriginAngle[4] = {180.0f, 90.0f, 0.0f, 270.0f};  // bottom, right, top, left
  float origin = OriginAngle[std::clamp(FillOrigin, 0, 3)];
  float sweep = amount * 360.0f;
  float start = FillClockwise ? origin : origin - sweep;
  start = std::fmod(start + 720.0f, 360.0f);
  auto clockAngle = [](float nx, float ny) {
    float a = glm::degrees(std::atan2(nx, ny));
    return a < 0.0f ? a + 360.0f : a;
  };
  for (int column = 0; column < 2 * half; ++column) {
    float x0 = -1.0f + static_cast<float>(column) / static_cast<float>(half);
    float x1 = x0 + 1.0f / static_cast<float>(half);
    float nx = (x0 + x1) * 0.5f;
    // Along the column the angle runs one way from one end to the other.
    float a = clockAngle(nx, nx > 0.0f ? 1.0f : -1.0f);
    float b = clockAngle(nx, nx > 0.0f ? -1.0f : 1.0f);
    for (int k = -1; k <= 1; ++k) {
      float t0 = std::max(a, start + 360.0f * static_cast<float>(k));
      float t1 = std::min(b, start + sweep + 360.0f * static_cast<float>(k));
      if (t1 <= t0) continue;
      // Back from angles to heights on the column: tan(angle) = nx / ny.
      auto heightAt = [nx](float angle) {
        float radians = glm::radians(angle);
        return std::clamp(nx * std::cos(radians) / std::sin(radians), -1.0f, 1.0f);
      };
      float y0 = heightAt(t0), y1 = heightAt(t1);
      if (y0 > y1) std::swap(y0, y1);
      if (y1 - y0 <= 1e-6f) continue;
      float u0 = (x0 + 1.0f) * 0.5f, u1 = (x1 + 1.0f) * 0.5f;
      float v0 = (y0 + 1.0f) * 0.5f, v1 = (y1 + 1.0f) * 0.5f;
      out.push_back(placement.Quad(Vec4(r.x + r.z * u0, r.y + r.w * v0, r.z * (u1 - u0), r.w * (v1 - v0)), Vec2(u0, v0),
                                   Vec2(u1, v1), color, texture));
    }
  }
}

}  // namespace sk
