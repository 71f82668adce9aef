/*
 * Opens hidden windows through Window::Create and checks both outcomes: a usable window that
 * reports and changes its size, or no window and an error text naming the video driver.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/device/Window.h"

namespace sk {
namespace {

TEST(WindowTest, OpensAGl33CoreContextAndReportsItsSize) {
  WindowSettings settings;
  settings.Width = 200;
  settings.Height = 150;
  settings.Hidden = true;
  std::string error;
  auto window = Window::Create(settings, error);
  ASSERT_TRUE(window) << "no OpenGL 3.3 context: " << error;
  EXPECT_EQ(window->Width(), 200);
  EXPECT_EQ(window->Height(), 150);
  EXPECT_GE(window->DrawableWidth(), 200);
  EXPECT_NE(window->GlDescription().find("OpenGL"), std::string::npos);
  window->SetSize(320, 240);
  EXPECT_EQ(window->Width(), 320);
  window->SetTitle("renamed");
  window->ToggleFullscreen();
  window->ToggleFullscreen();
  EXPECT_FALSE(window->IsFullscreen());
  window->SwapBuffers();
}

TEST(WindowTest, ADriverWithoutGlIsAClearError) {
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  // Copied because setenv may invalidate the pointer getenv returned; previous itself is later
  // only tested for null.
  std::string saved = previous ? previous : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  WindowSettings settings;
  settings.Hidden = true;
  auto window = Window::Create(settings, error);
  // Restored before the expectations so later tests in this process get the original driver; a
  // variable that was unset is removed again, not left empty.
  if (previous)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(window);
  EXPECT_NE(error.find("dummy"), std::string::npos) << error;
}

}  // namespace
}  // namespace sk
