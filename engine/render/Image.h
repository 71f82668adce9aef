#pragma once
// RGBA8 pixels in memory, row 0 at the top: what ReadPixels returns and what a screenshot
// saves.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace sk {

class Image {
 public:
  Image() = default;
  Image(int width, int height, Color fill = Color(0.0f));

  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // Width × Height × 4 bytes

  bool Empty() const { return Width <= 0 || Height <= 0; }
  // x to the right, y down from the top row; out-of-range coordinates are clamped.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color color);

  // Writes a PNG; on failure returns false with error naming the path.
  bool SavePng(const std::string& path, std::string& error) const;
};

}  // namespace sk
