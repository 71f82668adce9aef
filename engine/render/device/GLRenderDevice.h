#pragma once
// The OpenGL 3.3 core render device. It draws into its own framebuffer (multisampled when
// the quality level asks for it), resolves it, and copies it to the window at EndFrame, so
// ReadPixels reads exactly the finished frame whatever the window system does with swaps.
//
// Per frame: sun shadow map (depth pass of the casters), sky, opaque items grouped by
// material, transparent items far to near, particles and ribbons, then the UI.
#include <memory>
#include <string>

#include "engine/render/device/RenderDevice.h"

namespace sk {

class Window;

class GLRenderDevice : public RenderDevice {
 public:
  // Draws into the window's context; destroy the device before the window. On failure (a
  // program does not compile, the framebuffer is incomplete) returns null and sets error.
  static std::unique_ptr<GLRenderDevice> Create(Window& window, std::string& error);
  ~GLRenderDevice() override;

  std::string Name() const override;
  int Width() const override;
  int Height() const override;
  bool ReadPixels(Image& out) override;
  void DrawOverFrame(const std::function<void(int width, int height)>& draw) override;

  // Waits until the GL has finished every command given so far (timing, benchmarks).
  void Finish();
  // Samples per pixel actually used (the quality level's, clamped to what the driver allows).
  int Samples() const;

 protected:
  // The framebuffers follow the quality level's sample count at the next frame.
  void RenderFrame() override;

 private:
  struct Impl;
  explicit GLRenderDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sk
