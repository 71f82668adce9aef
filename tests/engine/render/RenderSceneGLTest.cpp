// The render test scene drawn by real OpenGL offscreen, through the scene loader and the
// render system: the pixels must show lit meshes with the sun's shadows, the title text in
// its rectangle and the half-filled gauges covering half of theirs.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace sk {
namespace {

float Luma(Color c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// Whether a ray from origin along a unit direction meets a box given by its world-to-local
// matrix and half size, within maxDistance.
bool RayMeetsBox(Vec3 origin, Vec3 direction, float maxDistance, const Mat4& worldToLocal, Vec3 half) {
  Vec3 o = Vec3(worldToLocal * Vec4(origin, 1.0f));
  Vec3 d = Vec3(worldToLocal * Vec4(direction * maxDistance, 0.0f));
  float enter = 0.0f, leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(d[axis]) < 1e-9f) {
      if (o[axis] < -half[axis] || o[axis] > half[axis]) return false;
      continue;
    }
    float t0 = (-half[axis] - o[axis]) / d[axis], t1 = (half[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

class RenderSceneGLTest : public test::GLDeviceTest {
 protected:
  static constexpr int Width = 960;
  static constexpr int Height = 540;

  void SetUp() override {
    previousRoot_ = AssetPaths::Root();
    AssetPaths::SetRoot(SKIDLINE_ASSET_DIR);
    Resources::Clear();
    OpenDevice(Width, Height);
    engine_ = std::make_unique<Engine>();
    // The render system takes the device; the window stays with the fixture, which closes it last.
    render_ = &engine_->AddModule<RenderSystem>(std::move(device));
    PreparedObjects prepared;
    std::string name, error;
    ASSERT_TRUE(SceneLoader::PrepareScene("scenes/91_render_test.json", prepared, name, error)) << error;
    EXPECT_EQ(name, "render_test");
    prepared.StartIn(engine_->ActiveScene());
    // Let the sparks rise and the runner lay its trail.
    engine_->RunFor(0.5, 1.0 / 30.0);
    ASSERT_TRUE(render_->Device().ReadPixels(image_));
    ASSERT_EQ(image_.Width, Width);
  }

  void TearDown() override {
    engine_.reset();
    GLDeviceTest::TearDown();
    AssetPaths::SetRoot(previousRoot_);
    Resources::Clear();
  }

  // The mean colour of the 3×3 pixels about a point.
  Color Sample(Vec2 pixel) const {
    Color sum(0.0f);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        sum += image_.GetPixel(static_cast<int>(pixel.x) + dx, static_cast<int>(pixel.y) + dy);
    return sum / 9.0f;
  }

  // The share of pixels in a screen rectangle (x, y, w, h) that pass a test.
  float Share(Vec4 rect, const std::function<bool(Color)>& test) const {
    int hits = 0, total = 0;
    for (int y = static_cast<int>(std::ceil(rect.y)); y < static_cast<int>(rect.y + rect.w); ++y)
      for (int x = static_cast<int>(std::ceil(rect.x)); x < static_cast<int>(rect.x + rect.z); ++x) {
        ++total;
        if (test(image_.GetPixel(x, y))) ++hits;
      }
    return total > 0 ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
  }

  RectTransform* Rect(const char* path) const {
    GameObject* object = GameObject::Find(path);
    return object ? object->GetComponent<RectTransform>() : nullptr;
  }

  std::string previousRoot_;
  std::unique_ptr<Engine> engine_;
  RenderSystem* render_ = nullptr;
  Image image_;
};

TEST_F(RenderSceneGLTest, MeshesAreLitAndTheSunCastsShadows) {
  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetGameObject().Name, "MainCamera");
  Light* sun = render_->Sun();
  ASSERT_NE(sun, nullptr);
  EXPECT_TRUE(render_->Device().ShadowsActive());
  EXPECT_FLOAT_EQ(RenderSystem::GetGlobalFloat("_CurvatureY"), -0.0012f);

  // Not one flat colour: the luma spreads.
  double sum = 0.0, squares = 0.0;
  for (int y = 0; y < Height; y += 4)
    for (int x = 0; x < Width; x += 4) {
      double l = Luma(image_.GetPixel(x, y));
      sum += l;
      squares += l * l;
    }
  double count = (Width / 4) * (Height / 4);
  double deviation = std::sqrt(std::max(0.0, squares / count - (sum / count) * (sum / count)));
  EXPECT_GT(deviation, 0.06);

  // The red box is drawn red where it stands.
  GameObject* box = GameObject::Find("RedBox");
  ASSERT_NE(box, nullptr);
  Vec3 boxPixel = camera->WorldToScreenPoint(box->GetTransform().Position());
  Color red = Sample(Vec2(boxPixel));
  EXPECT_GT(red.x, red.y + 0.15f) << "box pixel " << red.x << "," << red.y << "," << red.z;
  EXPECT_GT(red.x, red.z + 0.15f);

  // Ground points the camera sees: in the box's shadow (the sun's ray from them passes
  // through the box's core) and in full sun (the ray meets nothing), near each other.
  Vec3 toSun = -sun->GetTransform().Forward();
  Vec3 eye = camera->GetTransform().Position();
  Mat4 boxToLocal = box->GetTransform().WorldToLocal();
  std::vector<std::pair<Mat4, Vec3>> blockers;  // every drawn thing but the ground, as boxes
  for (Renderer* renderer : render_->Renderers()) {
    if (renderer->GetGameObject().Name == "Ground") continue;
    Bounds b = renderer->Bounds();
    blockers.push_back({glm::translate(Mat4(1.0f), -b.Center), b.Extents + Vec3(0.3f)});
  }
  std::vector<Vec4> interface;
  for (const char* path : {"Canvas/Title", "Canvas/RadialGauge", "Canvas/Bar"})
    interface.push_back(Rect(path)->ScreenRect());
  auto seen = [&](Vec3 ground, Vec2& pixel) {
    Vec3 screen = camera->WorldToScreenPoint(ground);
    pixel = Vec2(screen);
    if (screen.z <= 0.0f || pixel.x < 4 || pixel.y < 4 || pixel.x > Width - 5 || pixel.y > Height - 5) return false;
    for (const Vec4& r : interface)
      if (pixel.x > r.x - 3 && pixel.x < r.x + r.z + 3 && pixel.y > r.y - 3 && pixel.y < r.y + r.w + 3) return false;
    Vec3 toEye = eye - ground;
    float distance = glm::length(toEye);
    for (const auto& [toLocal, half] : blockers)
      if (RayMeetsBox(ground, toEye / distance, distance, toLocal, half)) return false;
    return true;
  };
  std::optional<std::pair<Vec3, Vec2>> shadowed, sunlit;
  Vec3 center = box->GetTransform().Position();
  for (float dz = -6.0f; dz <= 6.0f; dz += 0.25f)
    for (float dx = -6.0f; dx <= 6.0f; dx += 0.25f) {
      Vec3 ground(center.x + dx, 0.0f, center.z + dz);
      Vec2 pixel;
      if (!seen(ground, pixel)) continue;
      bool inCore = RayMeetsBox(ground, toSun, 50.0f, boxToLocal, Vec3(0.75f));
      bool blocked = false;
      for (const auto& [toLocal, half] : blockers)
        blocked = blocked || RayMeetsBox(ground, toSun, 50.0f, toLocal, half);
      float fromBox = glm::length(Vec2(dx, dz));
      if (inCore && (!shadowed || fromBox < glm::length(Vec2(shadowed->first - center)))) shadowed = {{ground, pixel}};
      if (!blocked && fromBox > 1.5f && fromBox < 4.0f && !sunlit) sunlit = {{ground, pixel}};
    }
  ASSERT_TRUE(shadowed) << "the scene has no visible shadow of the box to test";
  ASSERT_TRUE(sunlit);
  float shadowLuma = Luma(Sample(shadowed->second));
  float litLuma = Luma(Sample(sunlit->second));
  EXPECT_LT(shadowLuma, litLuma * 0.75f) << "shadow at pixel " << shadowed->second.x << "," << shadowed->second.y
                                         << " lit at " << sunlit->second.x << "," << sunlit->second.y;
  EXPECT_GT(shadowLuma, 0.02f) << "ambient light still reaches the shadow";
}

TEST_F(RenderSceneGLTest, TitleTextIsDrawnInsideItsRectangle) {
  RectTransform* title = Rect("Canvas/Title");
  ASSERT_NE(title, nullptr);
  Vec4 rect = title->ScreenRect();
  // 1920×1080 reference on a 960×540 screen: half size.
  EXPECT_NEAR(rect.x, 20.0f, 0.01f);
  EXPECT_NEAR(rect.y, 15.0f, 0.01f);
  EXPECT_NEAR(rect.z, 450.0f, 0.01f);
  EXPECT_NEAR(rect.w, 40.0f, 0.01f);
  auto yellow = [](Color c) { return c.x > 0.7f && c.y > 0.55f && c.z < 0.35f; };
  float inside = Share(rect, yellow);
  EXPECT_GT(inside, 0.04f) << "text pixels in the title's rectangle";
  EXPECT_LT(inside, 0.6f) << "glyphs, not a filled box";
  // Nothing of it spills below or to the right of the rectangle.
  EXPECT_LT(Share(Vec4(rect.x, rect.y + rect.w + 2.0f, rect.z, rect.w), yellow), 0.002f);
  EXPECT_LT(Share(Vec4(rect.x + rect.z + 2.0f, rect.y, 200.0f, rect.w), yellow), 0.002f);
}

TEST_F(RenderSceneGLTest, HalfFilledImagesCoverHalfTheirRectangles) {
  struct Case {
    const char* Path;
    std::function<bool(Color)> Matches;
  };
  const Case cases[] = {
      {"Canvas/RadialGauge", [](Color c) { return c.x > 0.7f && c.y < 0.3f && c.z > 0.6f; }},
      {"Canvas/Bar", [](Color c) { return c.x < 0.3f && c.y > 0.7f && c.z > 0.7f; }},
  };
  for (const Case& c : cases) {
    RectTransform* element = Rect(c.Path);
    ASSERT_NE(element, nullptr) << c.Path;
    Vec4 rect = element->ScreenRect();
    EXPECT_NEAR(Share(rect, c.Matches), 0.5f, 0.04f) << c.Path;
    // Both fills start on the left: the radial sweep from the bottom clockwise covers the
    // left half first, the bar grows from its left edge.
    Vec4 left(rect.x, rect.y, rect.z * 0.5f - 2.0f, rect.w);
    Vec4 right(rect.x + rect.z * 0.5f + 2.0f, rect.y, rect.z * 0.5f - 2.0f, rect.w);
    EXPECT_GT(Share(left, c.Matches), 0.97f) << c.Path;
    EXPECT_LT(Share(right, c.Matches), 0.03f) << c.Path;
  }
}

TEST_F(RenderSceneGLTest, ScreenshotWritesThePicture) {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("sk-render-test-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(render_->Screenshot(path.string()));
  std::string error;
  auto texture = Texture::LoadFromFile(path.string(), error);
  ASSERT_TRUE(texture) << error;
  EXPECT_EQ(texture->Width(), Width);
  EXPECT_EQ(texture->Height(), Height);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace sk
