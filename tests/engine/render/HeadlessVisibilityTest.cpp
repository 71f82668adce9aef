// What a headless run (a null device whose frames only cull) says is visible, against what a
// window's GL device says for the same frames: the same answers for every renderer whose
// visibility is read, while the headless frames test only those.
#include <string>
#include <vector>

#include "engine/core/VecMath.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {
namespace {

constexpr int Width = 640;
constexpr int Height = 360;
constexpr int Frames = 90;
constexpr int HiddenLayer = 5;

// Which renderers watch their visibility from the start.
enum class Watching { All, Even, None };

// A file of cars (a root with four parts, one of them on a layer the camera leaves out)
// driving past a camera that sweeps across them; per frame, every part's answer.
std::vector<std::vector<bool>> Race(Engine& engine, Watching watching) {
  GameObject* eye = GameObject::Create("Eye");
  eye->GetTransform().SetPosition(Vec3(0, 2, 0));
  Camera* camera = eye->AddComponent<Camera>();
  camera->CullingMask = ~(1u << HiddenLayer);
  std::vector<Transform*> cars;
  std::vector<MeshRenderer*> parts;
  for (int i = 0; i < 12; ++i) {
    GameObject* car = GameObject::Create("Car_" + std::to_string(i));
    car->GetTransform().SetPosition(Vec3(-40.0f + 6.0f * static_cast<float>(i), 0.5f, 12.0f + 4.0f * (i % 3)));
    cars.push_back(&car->GetTransform());
    for (int p = 0; p < 4; ++p) {
      GameObject* part = GameObject::Create("Part_" + std::to_string(p), &car->GetTransform());
      part->GetTransform().SetLocalPosition(Vec3(p % 2 ? 0.8f : -0.8f, 0.0f, p / 2 ? 1.5f : -1.5f));
      part->AddComponent<MeshFilter>()->Source.Primitive = PrimitiveType::Box;
      if (p == 3) part->SetLayer(HiddenLayer);
      auto* renderer = part->AddComponent<MeshRenderer>();
      const bool watch = watching == Watching::All || (watching == Watching::Even && parts.size() % 2 == 0);
      if (watch) renderer->WatchVisibility();
      parts.push_back(renderer);
    }
  }
  std::vector<std::vector<bool>> answers;
  for (int frame = 0; frame < Frames; ++frame) {
    eye->GetTransform().SetRotation(VecMath::Euler(Vec3(0.0f, -70.0f + 1.5f * static_cast<float>(frame), 0.0f)));
    for (Transform* car : cars) car->Translate(Vec3(0.5f, 0.0f, 0.0f), true);
    engine.Frame(1.0 / 60.0);
    std::vector<bool> seen;
    // Even mode asks only the watched ones, so the others stay unwatched to the end.
    for (size_t i = 0; i < parts.size(); ++i)
      seen.push_back(watching == Watching::Even && i % 2 ? false : parts[i]->IsVisible());
    answers.push_back(std::move(seen));
  }
  return answers;
}

class HeadlessVisibilityTest : public test::GLDeviceTest {
 protected:
  // The answers of a window drawing every frame through GL.
  std::vector<std::vector<bool>> Windowed() {
    OpenDevice(Width, Height);
    Engine engine;
    engine.AddModule<RenderSystem>(std::move(device), std::move(window));
    return Race(engine, Watching::None);
  }
};

TEST_F(HeadlessVisibilityTest, WatchedRenderersAreSeenHeadlessExactlyAsInAWindow) {
  const std::vector<std::vector<bool>> windowed = Windowed();
  ASSERT_EQ(windowed.size(), static_cast<size_t>(Frames));
  // The sweep must really show and hide cars, and never the left-out layer.
  int shown = 0, hidden = 0;
  for (const auto& frame : windowed)
    for (size_t i = 0; i < frame.size(); ++i) {
      (frame[i] ? shown : hidden) += 1;
      if (i % 4 == 3) EXPECT_FALSE(frame[i]);
    }
  EXPECT_GT(shown, 200);
  EXPECT_GT(hidden, 200);

  struct Case {
    const char* Name;
    Watching Mode;
  };
  // Watched from the start; or not watched until first asked, which then answers from the
  // last frame's view and watches from then on.
  for (const Case& c : {Case{"all watched", Watching::All}, Case{"watched when first asked", Watching::None},
                        Case{"half watched", Watching::Even}}) {
    SCOPED_TRACE(c.Name);
    Engine engine;
    auto null = std::make_unique<NullRenderDevice>(Width, Height);
    null->SetKeepsDrawLists(false);
    RenderSystem& render = engine.AddModule<RenderSystem>(std::move(null));
    const std::vector<std::vector<bool>> headless = Race(engine, c.Mode);
    for (int frame = 0; frame < Frames; ++frame)
      for (size_t i = 0; i < headless[frame].size(); ++i) {
        if (c.Mode == Watching::Even && i % 2) continue;
        ASSERT_EQ(headless[frame][i], windowed[frame][i]) << "frame " << frame << ", part " << i;
      }
    // The headless frame tests the watched renderers alone.
    const size_t watched = c.Mode == Watching::Even ? 24 : 48;
    EXPECT_EQ(render.WatchedRenderers().size(), watched);
    EXPECT_EQ(render.Device().Stats().Submitted, static_cast<int>(watched));
    EXPECT_EQ(render.Renderers().size(), 48u);
  }
}

}  // namespace
}  // namespace sk
