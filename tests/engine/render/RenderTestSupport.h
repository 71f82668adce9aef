#pragma once
// Shared pieces of the render tests: a small offscreen window with a GL device, and a camera
// aimed at a point.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/device/GLRenderDevice.h"
#include "engine/render/device/Window.h"

namespace sk::test {

// A camera rotation looking along forward with y up (forward must not be vertical).
inline Quat LookAlong(Vec3 forward) {
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::normalize(glm::cross(Vec3(0, 1, 0), f));
  Vec3 u = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u, f));
}

// Opens a hidden window and its GL device. A context that cannot be made is a failure with
// the reason, never a silent skip: the GL tests must run wherever the suite runs.
class GLDeviceTest : public ::testing::Test {
 protected:
  void OpenDevice(int width, int height) {
    WindowSettings settings;
    settings.Title = "render test";
    settings.Width = width;
    settings.Height = height;
    settings.Hidden = true;
    std::string error;
    window = Window::Create(settings, error);
    ASSERT_TRUE(window) << "no OpenGL 3.3 context for the GL render tests: " << error
                        << " (SDL_VIDEODRIVER=offscreen needs Mesa's EGL; see tools/setup.sh)";
    device = GLRenderDevice::Create(*window, error);
    ASSERT_TRUE(device) << "the GL render device does not start: " << error;
  }

  void TearDown() override {
    device.reset();
    window.reset();
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<GLRenderDevice> device;
};

}  // namespace sk::test
