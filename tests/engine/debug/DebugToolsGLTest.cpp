// The debug tools drawn by real OpenGL offscreen: the inspector's window over the frame (and so
// in what a screenshot reads), and the debug lines over the world.
#include <gtest/gtest.h>

#include "engine/core/DebugDrawSource.h"
#include "engine/core/DebugLines.h"
#include "engine/debug/DebugTools.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/GLRenderDevice.h"
#include "engine/render/device/Window.h"
#include "engine/scene/DebugDraw.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {
namespace {

constexpr int Width = 960;
constexpr int Height = 540;

// A square of lines just in front of the camera, covering the middle of the screen.
class Square : public DebugDrawSource {
 public:
  void DrawDebug(DebugLines& lines) override {
    for (float y = -0.5f; y <= 0.5f; y += 0.01f)
      lines.Line(Vec3(-0.5f, y, 3.0f), Vec3(0.5f, y, 3.0f), Color(1, 0, 1, 1));
  }
};

float MeanLuma(const Image& image, int x0, int y0, int x1, int y1) {
  double sum = 0.0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Color c = image.GetPixel(x, y);
      sum += 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z;
    }
  return static_cast<float>(sum / ((x1 - x0) * (y1 - y0)));
}

class DebugToolsGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSettings settings;
    settings.Width = Width;
    settings.Height = Height;
    settings.Hidden = true;
    std::string error;
    auto window = Window::Create(settings, error);
    ASSERT_TRUE(window) << "no OpenGL context for the GL tests: " << error;
    auto device = GLRenderDevice::Create(*window, error);
    ASSERT_TRUE(device) << error;
    render_ = &engine_.AddModule<RenderSystem>(std::move(device), std::move(window));
    draw_ = &engine_.AddModule<DebugDraw>();
    draw_->AddOwnedSource(std::make_unique<Square>());
    tools_ = &engine_.AddModule<DebugTools>();
    auto* camera = GameObject::Create("Eye")->AddComponent<Camera>();
    camera->ClearFlags = ClearMode::SolidColor;
    camera->BackgroundColor = Color(0.9f, 0.9f, 0.9f, 1.0f);
    for (int i = 0; i < 5; ++i) GameObject::Create("Crate_" + std::to_string(i));
  }

  Image Frame() {
    engine_.Frame(1.0 / 60.0);
    Image image;
    EXPECT_TRUE(render_->Device().ReadPixels(image));
    return image;
  }

  Engine engine_;
  RenderSystem* render_ = nullptr;
  DebugDraw* draw_ = nullptr;
  DebugTools* tools_ = nullptr;
};

TEST_F(DebugToolsGLTest, TheOpenInspectorDrawsItsDarkWindowOnTheLeftOfTheFrame) {
  const Image closed = Frame();
  EXPECT_GT(MeanLuma(closed, 40, 60, 300, 480), 0.85f);  // the clear colour

  tools_->SetInspectorOpen(true);
  Frame();  // ImGui settles its layout over its first frame
  const Image open = Frame();
  EXPECT_LT(MeanLuma(open, 40, 60, 300, 480), 0.45f);
  EXPECT_GT(MeanLuma(open, 700, 60, 940, 480), 0.85f);  // the rest of the frame is the game's

  tools_->SetInspectorOpen(false);
  EXPECT_GT(MeanLuma(Frame(), 40, 60, 300, 480), 0.85f);
}

TEST_F(DebugToolsGLTest, DebugLinesShowOverTheWorldOnlyWhileSwitchedOn) {
  const int x0 = Width / 2 - 40, y0 = Height / 2 - 40, x1 = Width / 2 + 40, y1 = Height / 2 + 40;
  EXPECT_GT(MeanLuma(Frame(), x0, y0, x1, y1), 0.85f);
  draw_->SetEnabled(true);
  // Magenta lines on every other row or so: much darker than the grey behind them.
  EXPECT_LT(MeanLuma(Frame(), x0, y0, x1, y1), 0.7f);
  draw_->SetEnabled(false);
  EXPECT_GT(MeanLuma(Frame(), x0, y0, x1, y1), 0.85f);
}

}  // namespace
}  // namespace sk
