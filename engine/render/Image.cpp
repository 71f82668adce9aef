/*
 * Stores colours as bytes, reads them back as floats and writes the pixels out as a PNG. Reads
 * outside the image take the nearest edge pixel, while writes outside it are dropped.
 */
#include "engine/render/Image.h"

#include <fmt/format.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace sk {

namespace {
// Clamping first keeps the result within a byte; rounding makes 0.5 become 128.
uint8_t ToByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// Negative sizes become 0. Pixels is sized from the members, so Width and Height must stay
// declared before it.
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
  // An error here is not reported on its own: if the folder is missing, opening the file below
  // fails and reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // Encoded in memory and written here, so a write that fails (a full disk) is seen: the
  // encoder's own file writer does not look at what fwrite and fclose return.
  std::string png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
      },
      &png, Width, Height, 4, Pixels.data(), Width * 4);
  if (png.empty()) {
    error = fmt::format("cannot write '{0}': the image cannot be encoded", path);
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // Buffered bytes may reach the disk only at closing, so a failed fclose also counts as a failed
  // write. The file is closed even after a short write.
  if (file && std::fclose(file) != 0) written = false;
  if (!written) {
    error = fmt::format("cannot write '{0}': {1}", path, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace sk
