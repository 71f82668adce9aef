#pragma once
// Device-side data a render device attaches to a mesh or texture (GL buffers, texture names).
// The CPU object owns it, so the device's copy dies with the object; the device decides what
// destroying it means (GL names are queued and deleted on the render thread at the next frame).
#include <cstdint>

namespace sk {

class GpuResource {
 public:
  virtual ~GpuResource() = default;
  // The device that made it; another device ignores it and makes its own.
  uint64_t DeviceId = 0;
  // The revision of the CPU data it was made from.
  uint64_t Revision = 0;
};

}  // namespace sk
