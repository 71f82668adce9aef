// The curved world: the controller's swing of the two bends and the camera's roll, the global
// shader floats it drives, and the camera that culls with a wide view so what the bend brings
// into the picture is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/VecMath.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "scenery/CurveController.h"
#include "scenery/cullFixer.h"

namespace {

using sk::Vec3;
constexpr double Frame = 1.0 / 50.0;

float GlobalX() { return sk::RenderSystem::GetGlobalFloat("_CurvatureX", -1.0f); }
float GlobalY() { return sk::RenderSystem::GetGlobalFloat("_CurvatureY", -1.0f); }
float GlobalDist() { return sk::RenderSystem::GetGlobalFloat("_Dist", -1.0f); }

// Roll in (-180, 180] degrees.
float Roll(const sk::Transform& t) {
  float z = t.LocalEulerAngles().z;
  return z > 180.0f ? z - 360.0f : z;
}

class CurvedWorld : public ::testing::Test {
 protected:
  CurvedWorld() {
    camera = sk::GameObject::Create("Main Camera")->AddComponent<sk::Camera>();
    camera->GetGameObject().Tag = "MainCamera";
    camera->GetTransform().SetLocalEulerAngles(Vec3(12.0f, 30.0f, 0.0f));
  }

  // A controller whose authored fields are set before its creation step runs.
  CurveController* Controller(float endX, float endY, float speed, float period, bool canUpdate) {
    sk::GameObject* object = sk::GameObject::Create("Curve");
    object->SetActive(false);
    auto* curve = object->AddComponent<CurveController>();
    curve->EndX = endX;
    curve->EndY = endY;
    curve->SpeedToChange = speed;
    curve->TimeToChange = period;
    curve->Distance = 15.0f;
    curve->canUpdate = canUpdate;
    object->SetActive(true);
    return curve;
  }

  sk::Engine engine;
  sk::RenderSystem& render = engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>(640, 360));
  sk::Camera* camera = nullptr;
};

// Creation sets the bends to their targets at once; with canUpdate false the frame step never
// touches them again, while the timers go on flipping the targets.
TEST_F(CurvedWorld, WithoutUpdatesTheShaderFloatsKeepTheTargetsOfCreation) {
  CurveController* curve = Controller(0.0015f, 0.001f, 1.0f, 2.0f, false);
  EXPECT_FLOAT_EQ(GlobalX(), 0.0015f);
  EXPECT_FLOAT_EQ(GlobalY(), -0.001f);
  EXPECT_FLOAT_EQ(GlobalDist(), 15.0f);
  EXPECT_EQ(CurveController::Static, curve);
  engine.RunFor(9.0, Frame);
  EXPECT_FLOAT_EQ(GlobalX(), 0.0015f);
  EXPECT_FLOAT_EQ(GlobalY(), -0.001f);
  EXPECT_FLOAT_EQ(curve->TargetY, -0.001f) << "four flips in 9 s";
  EXPECT_FLOAT_EQ(curve->TargetX, -0.0015f) << "one flip in 9 s";
}

// TimeToChange 5: the vertical target flips every 5 s, the sideways one every 20 s.
TEST_F(CurvedWorld, TheTargetsFlipOnTheirPeriods) {
  CurveController* curve = Controller(0.001f, 0.0008f, 0.5f, 5.0f, true);
  struct Step {
    double Until;
    float TargetX, TargetY;
  };
  for (const Step& s : {Step{4.9, 0.001f, -0.0008f}, Step{5.1, 0.001f, 0.0008f}, Step{9.9, 0.001f, 0.0008f},
                        Step{10.1, 0.001f, -0.0008f}, Step{19.9, 0.001f, 0.0008f}, Step{20.1, -0.001f, -0.0008f},
                        Step{39.9, -0.001f, 0.0008f}, Step{40.1, 0.001f, -0.0008f}}) {
    SCOPED_TRACE(s.Until);
    engine.RunFor(s.Until - sk::Engine::Clock().GameTimeAsDouble(), Frame);
    EXPECT_FLOAT_EQ(curve->TargetX, s.TargetX);
    EXPECT_FLOAT_EQ(curve->TargetY, s.TargetY);
  }
}

// Each frame the bend covers SpeedToChange × frame time of the way to its target and the
// shaders get it; the random starts lie within ±0.002.
TEST_F(CurvedWorld, TheBendsEaseTowardTheirTargetsAndReachTheShaders) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    sk::Random::Global().Seed(seed);
    CurveController* curve = Controller(0.001f, 0.0005f, 2.0f, 100.0f, true);
    EXPECT_LE(std::abs(curve->startX), 0.002f);
    EXPECT_LE(std::abs(curve->startY), 0.002f);
    EXPECT_FLOAT_EQ(curve->CurveX, curve->startX);
    const float x0 = curve->CurveX, y0 = curve->CurveY;
    engine.Frame(Frame);
    const float t = 2.0f * static_cast<float>(Frame);
    EXPECT_NEAR(curve->CurveX, x0 + (0.001f - x0) * t, 1e-9f);
    EXPECT_NEAR(curve->CurveY, y0 + (-0.0005f - y0) * t, 1e-9f);
    EXPECT_FLOAT_EQ(GlobalX(), curve->CurveX);
    EXPECT_FLOAT_EQ(GlobalY(), curve->CurveY);
    engine.RunFor(5.0, Frame);
    EXPECT_NEAR(GlobalX(), 0.001f, 1e-7f);
    EXPECT_NEAR(GlobalY(), -0.0005f, 1e-7f);
    sk::GameObject::Destroy(&curve->GetGameObject());
    engine.Frame(Frame);
  }
}

// The camera rolls 2000° per unit of sideways bend and keeps its pitch and yaw: with the bend
// settled at 0.002 it leans 4°, and after the flip to -0.002 it leans -4°.
TEST_F(CurvedWorld, TheCameraRollFollowsTheSidewaysBend) {
  CurveController* curve = Controller(0.002f, 0.0f, 3.0f, 2.5f, true);
  engine.RunFor(9.5, Frame);  // the sideways target flips at 10 s
  EXPECT_NEAR(Roll(camera->GetTransform()), curve->CurveX * 2000.0f, 0.05f);
  EXPECT_NEAR(Roll(camera->GetTransform()), 4.0f, 0.05f);
  engine.RunFor(9.5, Frame);
  EXPECT_NEAR(Roll(camera->GetTransform()), curve->CurveX * 2000.0f, 0.05f);
  EXPECT_NEAR(Roll(camera->GetTransform()), -4.0f, 0.05f);
  EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().x, 12.0f, 1e-2f);
  EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().y, 30.0f, 1e-2f);
}

TEST_F(CurvedWorld, AZeroPeriodIsReportedAndTheBendStaysAtItsTargets) {
  sk::LogCapture capture;
  CurveController* curve = Controller(0.001f, 0.001f, 1.0f, 0.0f, true);
  engine.RunFor(20.0, Frame);
  EXPECT_TRUE(capture.Contains("[Curve] CurveController: TimeToChange must be above 0"));
  EXPECT_FLOAT_EQ(curve->TargetX, 0.001f);
  EXPECT_FLOAT_EQ(curve->TargetY, -0.001f);
  EXPECT_NEAR(GlobalX(), 0.001f, 1e-7f);
}

// A sign 100 m ahead and 64 m up lies above a 60° view (its top edge there is 57.7 m up). The
// world's bend of -0.002 draws it 0.002 × 100² = 20 m lower, inside the picture: the camera must
// cull with the wide view to draw it, and still draws with its own.
TEST(CullFixer, TheCameraCullsWithAWideViewAndDrawsWithItsOwn) {
  for (bool fixer : {false, true}) {
    SCOPED_TRACE(fixer);
    sk::Engine engine;
    engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>(640, 360));
    sk::RenderSystem::SetGlobalFloat("_CurvatureY", -0.002f);
    auto* camera = sk::GameObject::Create("Main Camera")->AddComponent<sk::Camera>();
    camera->GetGameObject().Tag = "MainCamera";
    camera->FieldOfView = 60.0f;
    if (fixer) camera->GetGameObject().AddComponent<cullFixer>();
    sk::GameObject* sign = sk::GameObject::Create("Sign");
    sign->GetTransform().SetPosition(Vec3(0.0f, 64.0f, 100.0f));
    sign->AddComponent<sk::MeshFilter>()->SetSharedMesh(
        std::make_shared<sk::Mesh>(sk::Mesh::Box(Vec3(4.0f, 2.0f, 0.2f))));
    auto* renderer = sign->AddComponent<sk::MeshRenderer>();
    engine.Frame(Frame);
    engine.Frame(Frame);
    EXPECT_EQ(renderer->IsVisible(), fixer);
    EXPECT_FLOAT_EQ(camera->FieldOfView, 60.0f) << "drawn with its own view";
    // A rig that widens the view for speed: the widened view is the one drawn.
    camera->FieldOfView = 75.0f;
    engine.Frame(Frame);
    EXPECT_FLOAT_EQ(camera->FieldOfView, 75.0f);
  }
}

}  // namespace
