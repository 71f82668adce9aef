/*
 * Keeps a surface size of at least 1 by 1 and a frame count; the collecting is inherited, and a
 * refused read empties the caller's image.
 */
#include "engine/render/device/NullRenderDevice.h"

#include <algorithm>

namespace sk {

NullRenderDevice::NullRenderDevice(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {}

void NullRenderDevice::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

bool NullRenderDevice::ReadPixels(Image& out) {
  out = Image();
  return false;
}

void NullRenderDevice::RenderFrame() { ++frames_; }

}  // namespace sk
