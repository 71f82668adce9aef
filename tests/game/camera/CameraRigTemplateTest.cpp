// The game's camera rig as the player rigs load it: its parts wired, a wind sound that loops,
// obstacles on the static world but not on the cars, a camera that draws after a scene's own,
// and views that frame both cars of the game: the chase views show the whole car from behind,
// centred and neither tiny nor filling the screen; the bumper view sits low at the front bumper
// looking ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "tests/game/camera/CameraTestSupport.h"

namespace cameratest {
namespace {

using sk::Vec3;
using sk::VecMath;

const sk::Json RigTemplate = {{"template", "templates/player/CameraRig.json"}};

TEST(CameraRigTemplateTest, LoadsWithItsPartsWired) {
  CameraScene scene;
  sk::LogCapture capture;
  CameraController* camera = scene.MakeRig(RigTemplate);
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  ASSERT_GE(camera->CameraPresets.size(), 3u);
  for (const CameraPreset& view : camera->CameraPresets) {
    EXPECT_FALSE(view.PresetName.empty());
    EXPECT_GT(view.MaxTargetVehicleSize, view.MinTargetVehicleSize) << view.PresetName;
  }
  ASSERT_TRUE(camera->HorizontalRotation && camera->VerticalRotation && camera->CameraViewTransform &&
              camera->CameraShakeTransform && camera->MainCamera);
  // The chain of pivots, in its order, down to the camera.
  EXPECT_EQ(camera->HorizontalRotation->Parent(), &camera->GetTransform());
  EXPECT_EQ(camera->VerticalRotation->Parent(), camera->HorizontalRotation.Get());
  EXPECT_EQ(camera->CameraViewTransform->Parent(), camera->VerticalRotation.Get());
  EXPECT_EQ(camera->CameraShakeTransform->Parent(), camera->CameraViewTransform.Get());
  EXPECT_TRUE(camera->MainCamera->GetTransform().IsChildOf(camera->CameraShakeTransform.Get()));
  // A scene's own camera (depth 0) draws first; the rig's covers it.
  EXPECT_GT(camera->MainCamera->Depth, 0.0f);

  sk::AudioSource* wind = camera->SpeedWindSource.Get();
  ASSERT_NE(wind, nullptr);
  EXPECT_TRUE(wind->Loop);
  EXPECT_FALSE(wind->PlayOnAwake);
  ASSERT_TRUE(wind->Clip);
  EXPECT_FALSE(wind->Clip->IsPlaceholder());
  EXPECT_GT(wind->Clip->Length(), 1.0f);
}

TEST(CameraRigTemplateTest, ObstaclesAreTheStaticWorldNotTheCars) {
  CameraScene scene;
  CameraController* camera = scene.MakeRig(RigTemplate);
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->ObstacleMask & (1 << 0));
  for (const char* path : {"templates/cars/SportsCar.json", "templates/cars/Pickup.json"}) {
    sk::GameObject* vehicle = sk::SceneLoader::Instantiate(sk::Json{{"template", path}}, path);
    ASSERT_NE(vehicle, nullptr);
    for (sk::Collider* collider : vehicle->GetComponentsInChildren<sk::Collider>()) {
      // Rays pass through triggers anyway; switched-off colliders (the wheels' shapes for when
      // they come off) are not in the world.
      if (collider->IsTrigger() || !collider->Enabled()) continue;
      EXPECT_FALSE(camera->ObstacleMask & (1 << collider->GetGameObject().Layer()))
          << path << " " << collider->GetGameObject().Path();
    }
  }
}

struct FramingCase {
  const char* Car;
  int View;
};

void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.Car << " view " << c.View; }

class CameraRigFramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(CameraRigFramingTest, FramesTheCar) {
  const FramingCase& c = GetParam();
  CameraScene scene;
  sk::Store::Default().SetInt("CameraIndex0", c.View);
  CarController* car = scene.MakeCar(std::string("templates/cars/") + c.Car + ".json");
  CameraController* camera = scene.MakeRig(RigTemplate);
  ASSERT_NE(camera, nullptr);
  scene.Seconds(2.0);
  ASSERT_EQ(camera->ActivePresetIndex, c.View);
  const CameraPreset& view = *camera->ActivePreset();
  // The car itself does not push the camera in (the car settling on its springs may still give
  // a trace of G-force offset).
  EXPECT_LT(VecMath::Distance(scene.Arm().LocalPosition(), view.GetLocalPosition(car->Size())), 0.01f);

  const sk::Camera& lens = *camera->MainCamera;
  const sk::Vec2 screen = lens.ScreenSize();
  const sk::Bounds& box = car->Bounds();
  const sk::Transform& body = car->GetTransform();
  if (view.PresetName == "Bumper") {
    // Low, just ahead of the front, looking along the car.
    const Vec3 place = body.InverseTransformPoint(lens.GetTransform().Position());
    EXPECT_GT(place.z, box.Max().z);
    EXPECT_LT(place.z, box.Max().z + 0.3f);
    EXPECT_LT(place.y, box.Center.y);
    EXPECT_GT(place.y, box.Min().y + 0.2f);
    EXPECT_GT(VecMath::Dot(lens.GetTransform().Forward(), body.Forward()), 0.99f);
    return;
  }
  // Every corner of the car's box on screen, in front of the camera.
  sk::Vec2 low(1e9f), high(-1e9f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner(i & 1 ? box.Max().x : box.Min().x, i & 2 ? box.Max().y : box.Min().y,
                      i & 4 ? box.Max().z : box.Min().z);
    const Vec3 point = lens.WorldToScreenPoint(body.TransformPoint(corner));
    EXPECT_GT(point.z, lens.NearClipPlane) << i;
    low = glm::min(low, sk::Vec2(point));
    high = glm::max(high, sk::Vec2(point));
  }
  EXPECT_GE(low.x, 0.0f);
  EXPECT_LE(high.x, screen.x);
  EXPECT_GE(low.y, 0.0f);
  EXPECT_LE(high.y, screen.y);
  // Centred across, neither a speck nor filling the screen, and not above the middle.
  EXPECT_NEAR(0.5f * (low.x + high.x), 0.5f * screen.x, 0.05f * screen.x);
  const float width = (high.x - low.x) / screen.x;
  EXPECT_GT(width, 0.1f);
  EXPECT_LT(width, 0.6f);
  EXPECT_GT(0.5f * (low.y + high.y), 0.5f * screen.y);
}

INSTANTIATE_TEST_SUITE_P(CarsAndViews, CameraRigFramingTest,
                         ::testing::Values(FramingCase{"SportsCar", 0}, FramingCase{"SportsCar", 1},
                                           FramingCase{"SportsCar", 2}, FramingCase{"Pickup", 0},
                                           FramingCase{"Pickup", 1}, FramingCase{"Pickup", 2}),
                         [](const ::testing::TestParamInfo<FramingCase>& info) {
                           return std::string(info.param.Car) + "View" + std::to_string(info.param.View);
                         });

}  // namespace
}  // namespace cameratest
