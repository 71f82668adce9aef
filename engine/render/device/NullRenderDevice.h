#pragma once
// A render device without a GPU: it culls, fits shadows, selects lights and keeps budgets
// exactly like the GL device, and draws nothing. Headless runs and tests use it.
#include "engine/render/device/RenderDevice.h"

namespace sk {

class NullRenderDevice : public RenderDevice {
 public:
  explicit NullRenderDevice(int width = 1280, int height = 720);

  std::string Name() const override { return "null"; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Resize(int width, int height);

  // There are no pixels: always false.
  bool ReadPixels(Image& out) override;

  int FramesRendered() const { return frames_; }

  // Whether frames still build the sorted draw lists (and the shadow casters) a drawing back
  // end would read: true unless turned off, as a device derived from this one may look at
  // them. A headless run that needs only the visibility answers turns them off.
  void SetKeepsDrawLists(bool keep) { keepsDrawLists_ = keep; }
  bool KeepsDrawLists() const { return keepsDrawLists_; }

  bool DrawsQueuedItems() const override { return keepsDrawLists_; }

 protected:
  void RenderFrame() override;

 private:
  int width_;
  int height_;
  int frames_ = 0;
  bool keepsDrawLists_ = true;
};

}  // namespace sk
