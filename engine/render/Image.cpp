#include "engine/render/Image.h"

#include <fmt/format.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace sk {

namespace {
uint8_t ToByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Image::Image(int width, int height, Color fill)
    : Width(std::max(0, width)), Height(std::max(0, height)), Pixels(static_cast<size_t>(Width) * Height * 4) {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) SetPixel(x, y, fill);
}

Color Image::GetPixel(int x, int y) const {
  if (Empty()) return Color(0.0f);
  x = std::clamp(x, 0, Width - 1);
  y = std::clamp(y, 0, Height - 1);
  const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
  return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Image::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return;
  uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
  for (int i = 0; i < 4; ++i) p[i] = ToByte(color[i]);
}

bool Image::SavePng(const std::string& path, std::string& error) const {
  if (Empty()) {
    error = fmt::format("cannot write '{0}': the image is empty", path);
    return false;
  }
  auto parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!stbi_write_png(path.c_str(), Width, Height, 4, Pixels.data(), Width * 4)) {
    error = fmt::format("cannot write '{0}': {1}", path, ec ? ec.message() : std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace sk
