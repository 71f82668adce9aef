#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace sk {

SK_REGISTER_TYPE(UIImage);

void UIImage::Reflect(Reflector<UIImage>& r) {
  r.Base<Graphic>();
  r.Field("Sprite", &UIImage::Sprite);
  r.Field("FillMethod", &UIImage::FillMethod);
  r.Field("FillAmount", &UIImage::FillAmount, sk::Range(0, 1));
  r.Field("FillOrigin", &UIImage::FillOrigin);
  r.Field("FillClockwise", &UIImage::FillClockwise);
  r.Field("Shape", &UIImage::Shape);
  r.Field("RingThickness", &UIImage::RingThickness, sk::Range(0, 1e4));
  r.Field("CornerRadius", &UIImage::CornerRadius, sk::Range(0, 1e4));
}

std::shared_ptr<Texture> UIImage::ShapeMask(ImageShape shape, float ringThickness) {
  if (shape == ImageShape::Rectangle) return nullptr;
  // A rounded rectangle is drawn from the quarters of the ellipse's mask.
  bool ring = shape == ImageShape::Ring;
  float thickness = ring ? std::clamp(ringThickness, 1.0f / 128.0f, 1.0f) : 1.0f;
  // Thicknesses closer than a texel of the mask share one.
  int key = static_cast<int>(std::lround(thickness * 1024.0f));
  static std::map<int, std::shared_ptr<Texture>> masks;
  auto found = masks.find(key);
  if (found != masks.end()) return found->second;

  constexpr int Size = 256;
  constexpr float Half = Size * 0.5f;
  float inner = 1.0f - static_cast<float>(key) / 1024.0f;
  std::vector<uint8_t> pixels(static_cast<size_t>(Size * Size * 4), 255);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      float nx = (static_cast<float>(x) + 0.5f) / Half - 1.0f;
      float ny = (static_cast<float>(y) + 0.5f) / Half - 1.0f;
      float radius = std::sqrt(nx * nx + ny * ny);
      // Coverage of the texel: the distance to each edge in texels, half a texel either side.
      float alpha = std::clamp((1.0f - radius) * Half + 0.5f, 0.0f, 1.0f);
      if (inner > 0.0f) alpha = std::min(alpha, std::clamp((radius - inner) * Half + 0.5f, 0.0f, 1.0f));
      pixels[static_cast<size_t>((y * Size + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
    }
  auto texture = std::make_shared<Texture>(Texture::FromPixels(Size, Size, std::move(pixels)));
  texture->Name = ring ? "ring mask" : "ellipse mask";
  texture->Wrap = TextureWrap::Clamp;
  masks.emplace(key, texture);
  return texture;
}

void UIImage::AddPiece(const UIPlacement& placement, Vec4 piece, std::vector<UIQuad>& out) const {
  const Vec4& r = placement.Rect;
  sk::Color color = DrawnColor();
  auto uvAt = [&r](float x, float y) { return Vec2((x - r.x) / r.z, (y - r.y) / r.w); };
  float corner = !Sprite && Shape == ImageShape::RoundedRectangle
                     ? std::clamp(CornerRadius, 0.0f, 0.5f * std::min(r.z, r.w))
                     : 0.0f;
  if (corner <= 0.0f) {
    const Texture* texture = Sprite ? Sprite.Get()
                             : Shape == ImageShape::Ellipse || Shape == ImageShape::Ring
                                 ? ShapeMask(Shape, RingThickness).get()
                                 : nullptr;
    out.push_back(
        placement.Quad(piece, uvAt(piece.x, piece.y), uvAt(piece.x + piece.z, piece.y + piece.w), color, texture));
    return;
  }
  // Nine cells: the corners show the quarters of the ellipse's mask, the edges its middle
  // rows and columns stretched, the centre its opaque middle.
  const Texture* mask = ShapeMask(ImageShape::Ellipse, 1.0f).get();
  const float xs[4] = {r.x, r.x + corner, r.x + r.z - corner, r.x + r.z};
  const float ys[4] = {r.y, r.y + corner, r.y + r.w - corner, r.y + r.w};
  const float uvs[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  auto along = [&uvs](const float* edges, int cell, float at) {
    float span = edges[cell + 1] - edges[cell];
    return uvs[cell] + (uvs[cell + 1] - uvs[cell]) * (at - edges[cell]) / span;
  };
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      float x0 = std::max(piece.x, xs[i]), x1 = std::min(piece.x + piece.z, xs[i + 1]);
      float y0 = std::max(piece.y, ys[j]), y1 = std::min(piece.y + piece.w, ys[j + 1]);
      if (x1 <= x0 || y1 <= y0) continue;
      out.push_back(placement.Quad(Vec4(x0, y0, x1 - x0, y1 - y0), Vec2(along(xs, i, x0), along(ys, j, y0)),
                                   Vec2(along(xs, i, x1), along(ys, j, y1)), color, mask));
    }
}

void UIImage::Populate(const UIPlacement& placement, std::vector<UIQuad>& out) const {
  sk::Color color = DrawnColor();
  const Vec4& r = placement.Rect;
  if (color.w <= 0.0f || r.z <= 0.0f || r.w <= 0.0f) return;
  float amount = FillMethod == sk::FillMethod::None ? 1.0f : std::clamp(FillAmount, 0.0f, 1.0f);
  if (amount <= 0.0f) return;
  if (amount >= 1.0f) {
    AddPiece(placement, r, out);
    return;
  }
  switch (FillMethod) {
    case sk::FillMethod::Horizontal: {
      float u0 = FillOrigin == 1 ? 1.0f - amount : 0.0f;
      AddPiece(placement, Vec4(r.x + r.z * u0, r.y, r.z * amount, r.w), out);
      break;
    }
    case sk::FillMethod::Vertical: {
      float v0 = FillOrigin == 1 ? 1.0f - amount : 0.0f;
      AddPiece(placement, Vec4(r.x, r.y + r.w * v0, r.z, r.w * amount), out);
      break;
    }
    case sk::FillMethod::Radial360:
      PopulateRadial(placement, amount, out);
      break;
    case sk::FillMethod::None:
      break;
  }
}

void UIImage::PopulateRadial(const UIPlacement& placement, float amount, std::vector<UIQuad>& out) const {
  // The sector is drawn as thin vertical strips: within one column the covered part is one or
  // two spans, found exactly from the angles of the column's ends. Strips about a pixel wide
  // make the edge as sharp as the screen can show.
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
      AddPiece(placement, Vec4(r.x + r.z * u0, r.y + r.w * v0, r.z * (u1 - u0), r.w * (v1 - v0)), out);
    }
  }
}

}  // namespace sk
