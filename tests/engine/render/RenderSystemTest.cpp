// The render system on the null device: what cameras see, their hooks and order, the frame
// settings taken from the scene, and the shared values.
#include <cmath>

#include "RenderComponentTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderGlobalsSetter.h"
#include "engine/scene/Transform.h"

namespace sk {
namespace {

using test::NullRenderTest;

// Builds small scenes of cameras, boxes and lights on a device that draws nothing, runs frames,
// and checks what the render system handed to that device: visibility, frame settings, light
// counts and shared floats. Scene changes reach the device's settings and counts when a frame
// runs, so a test arranges its objects, calls Frame() and only then reads them; Camera::Main() and
// the clearing of a disabled renderer answer at once. Two hook components write into a vector
// owned by the test, which sets their pointer before the first frame. Two tests make a second
// Engine, which becomes the current one that new objects join.
class RenderSystemTest : public NullRenderTest {};

TEST_F(RenderSystemTest, RendererInFrontOfTheCameraIsVisibleOneBehindIsNot) {
  Camera* camera = MakeCamera("Eye", Vec3(0, 1, 0), Vec3(0, 0, 1));
  MeshRenderer* front = MakeBox("Front", Vec3(0, 1, 10));
  MeshRenderer* behind = MakeBox("Behind", Vec3(0, 1, -10));
  EXPECT_FALSE(front->IsVisible()) << "nothing is visible before a frame was drawn";

  Frame();
  EXPECT_TRUE(front->IsVisible());
  EXPECT_FALSE(behind->IsVisible());
  // Two boxes exist, so a count of 1 shows that the device was told of the culled result and not
  // of every renderer.
  EXPECT_EQ(render.Device().Stats().Visible, 1);

  // Turned round, the camera sees the other one from the next frame on.
  camera->GetTransform().SetRotation(VecMath::LookRotation(Vec3(0, 0, -1), Vec3(0, 1, 0)));
  EXPECT_TRUE(front->IsVisible()) << "visibility is that of the last drawn frame";
  Frame();
  EXPECT_FALSE(front->IsVisible());
  EXPECT_TRUE(behind->IsVisible());
}

TEST_F(RenderSystemTest, HiddenRenderersAreNotVisible) {
  Camera* camera = MakeCamera("Eye", Vec3(0, 1, 0), Vec3(0, 0, 1));
  MeshRenderer* disabled = MakeBox("Disabled", Vec3(-1, 1, 10));
  MeshRenderer* inactive = MakeBox("Inactive", Vec3(0, 1, 10));
  MeshRenderer* masked = MakeBox("Masked", Vec3(1, 1, 10));
  // The control: at x = 2, z = 10 it lies about 11 degrees off the axis, farther than the other
  // three, so the field of view cannot be what hides them.
  MeshRenderer* shown = MakeBox("Shown", Vec3(2, 1, 10));
  disabled->SetEnabled(false);
  inactive->GetGameObject().SetActive(false);
  masked->GetGameObject().SetLayer(5);
  // Clears bit 5 alone, so layer 5 is skipped and every other layer stays in view.
  camera->CullingMask = ~(1u << 5);
  Frame();
  EXPECT_FALSE(disabled->IsVisible());
  EXPECT_FALSE(inactive->IsVisible());
  EXPECT_FALSE(masked->IsVisible());
  EXPECT_TRUE(shown->IsVisible());

  // Disabling a renderer that was seen clears it at once.
  shown->SetEnabled(false);
  // No frame runs in between, unlike a camera turn, which shows in visibility only after the next
  // frame.
  EXPECT_FALSE(shown->IsVisible());
  // No camera at all: nothing is seen.
  shown->SetEnabled(true);
  // The renderer is enabled again first, so only the lack of a camera can keep it unseen.
  camera->SetEnabled(false);
  Frame();
  EXPECT_FALSE(shown->IsVisible());
}

// Sets the camera wide for culling and narrow for drawing, as the bent-world scenes do.
class WideCulling : public Component {
 public:
  // Borrowed from the test; must be set before a frame runs, because both hooks write through it
  // unchecked.
  std::vector<std::string>* Calls = nullptr;
  void OnPreCull() override {
    Calls->push_back("PreCull");
    GetComponent<Camera>()->FieldOfView = 170.0f;
  }
  void OnPreRender() override {
    Calls->push_back("PreRender");
    // Runs after culling, so the narrower angle changes the drawing but not the set of visible
    // renderers.
    GetComponent<Camera>()->FieldOfView = 40.0f;
  }
};

TEST_F(RenderSystemTest, CameraCullsWithTheFieldOfViewOfPreCullAndDrawsWithThatOfPreRender) {
  Camera* camera = MakeCamera("Eye", Vec3(0, 1, 0), Vec3(0, 0, 1));
  std::vector<std::string> calls;
  auto* hooks = camera->GetGameObject().AddComponent<WideCulling>();
  hooks->Calls = &calls;
  // 60 degrees off the axis: outside a 40 degree view, inside a 170 degree one.
  MeshRenderer* aside =
      MakeBox("Aside", Vec3(10.0f * std::sin(glm::radians(60.0f)), 1, 10.0f * std::cos(glm::radians(60.0f))));
  // The box is at about (8.66, 1, 5), level with the eye. Half of 170 is 85 degrees, which takes
  // in its 60; half of 40 is 20, which does not.
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"PreCull", "PreRender"}));
  EXPECT_TRUE(aside->IsVisible());
  EXPECT_FLOAT_EQ(render.Device().Settings().Camera.FieldOfView, 40.0f);
  EXPECT_FLOAT_EQ(render.Device().Settings().CullingFieldOfView, 170.0f);

  // A disabled hook component is not called; the camera then culls with its own view.
  hooks->SetEnabled(false);
  camera->FieldOfView = 40.0f;
  // Drops the first frame's entries, so an empty vector proves that the second frame called no
  // hook.
  calls.clear();
  Frame();
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(aside->IsVisible());
}

// Records its object's name when that camera is about to cull, so the shared vector lists cameras
// in the order they are handled. Calls must be set before the first frame.
class HookOrder : public Component {
 public:
  std::vector<std::string>* Calls = nullptr;
  void OnPreCull() override { Calls->push_back(GetGameObject().Name); }
};

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderAndMainIsTheTaggedOne) {
  std::vector<std::string> calls;
  Camera* overlay = MakeCamera("Overlay", Vec3(0), Vec3(0, 0, 1));
  Camera* world = MakeCamera("World", Vec3(0), Vec3(0, 0, 1));
  // Overlay is created first but given the greater depth, so creation order would give the wrong
  // list: -1 must come before 5.
  overlay->Depth = 5.0f;
  world->Depth = -1.0f;
  for (Camera* camera : {overlay, world}) camera->GetGameObject().AddComponent<HookOrder>()->Calls = &calls;
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"World", "Overlay"}));

  EXPECT_EQ(Camera::Main(), overlay) << "without a tag the first enabled camera is the main one";
  world->GetGameObject().Tag = "MainCamera";
  EXPECT_EQ(Camera::Main(), world);
  // The tag does not keep a disabled camera as the main one; the choice falls back to the untagged
  // camera that is still enabled.
  world->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), overlay);
  // An inactive object rules its camera out just as disabling does. With none left the result is
  // null, which callers must expect.
  overlay->GetGameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderSystemTest, CameraMainWorksWithoutARenderSystem) {
  Engine other;  // the current engine while it lives, with no render system
  GameObject* object = GameObject::Create("Cam");
  object->Tag = "MainCamera";
  Camera* camera = object->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), camera);
  // With no render system to give a screen size, the aspect falls back to 1280 by 720, about 1.78.
  EXPECT_FLOAT_EQ(camera->Aspect(), 1280.0f / 720.0f);
}

TEST_F(RenderSystemTest, ScreenRaysAndScreenPointsAreInverse) {
  Camera* camera = MakeCamera("Eye", Vec3(3, 2, -4), Vec3(0.3f, -0.2f, 1.0f));
  camera->FieldOfView = 50.0f;
  for (Vec2 pixel : {Vec2(320, 180), Vec2(10, 20), Vec2(630, 350)}) {
    Ray ray = camera->ScreenToWorldRay(pixel);
    EXPECT_NEAR(glm::length(ray.Direction), 1.0f, 1e-5f);
    // Every point along a pixel's ray projects back to that pixel, so the distance of 25 is
    // arbitrary.
    Vec3 back = camera->WorldToScreenPoint(ray.GetPoint(25.0f));
    EXPECT_NEAR(back.x, pixel.x, 0.02f);
    EXPECT_NEAR(back.y, pixel.y, 0.02f);
    EXPECT_GT(back.z, 0.0f);
    // Here z is the depth in front of the camera, in world units: 12 goes in and must come back.
    Vec3 world = camera->ScreenToWorldPoint(Vec3(pixel, 12.0f));
    Vec3 again = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(again.x, pixel.x, 0.02f);
    EXPECT_NEAR(again.z, 12.0f, 1e-3f);
  }
  // The centre of the screen looks straight ahead.
  EXPECT_NEAR(glm::dot(camera->ScreenToWorldRay(Vec2(320, 180)).Direction, camera->GetTransform().Forward()), 1.0f,
              1e-5f);
  // Behind the camera the depth is negative.
  EXPECT_LT(camera->WorldToScreenPoint(camera->GetTransform().Position() - camera->GetTransform().Forward()).z, 0.0f);
}

TEST_F(RenderSystemTest, FramesTakeTheSunAndTheSceneSettings) {
  MakeCamera("Eye", Vec3(0, 1, 0), Vec3(0, 0, 1));
  Frame();
  EXPECT_FLOAT_EQ(render.Device().Settings().SunIntensity, 0.0f) << "no directional light: no sun";

  GameObject* sunObject = GameObject::Create("Sun");
  sunObject->GetTransform().SetEulerAngles(Vec3(50, -30, 0));
  Light* sun = sunObject->AddComponent<Light>();
  sun->Type = LightSourceType::Directional;
  sun->Intensity = 1.3f;
  sun->Color = Color(1.0f, 0.5f, 0.25f, 1.0f);
  // A second directional light, so that type alone cannot settle which is the sun: 1.3 wins over
  // 0.2.
  Light* weak = GameObject::Create("Moon")->AddComponent<Light>();
  weak->Type = LightSourceType::Directional;
  weak->Intensity = 0.2f;
  auto* settings = GameObject::Create("Settings")->AddComponent<RenderSettings>();
  settings->Fog = true;
  settings->FogMode = FogMode::Exponential;
  settings->FogDensity = 0.02f;
  settings->AmbientColor = Color(0.1f, 0.2f, 0.3f, 1.0f);
  Frame();
  const FrameSettings& used = render.Device().Settings();
  EXPECT_EQ(render.Sun(), sun) << "the brightest directional light is the sun";
  EXPECT_FLOAT_EQ(used.SunIntensity, 1.3f);
  // The direction is the one the light travels in, its object's forward axis, not the way towards
  // the sun.
  EXPECT_NEAR(glm::distance(used.SunDirection, sunObject->GetTransform().Forward()), 0.0f, 1e-5f);
  EXPECT_EQ(used.SunColor, sun->Color);
  EXPECT_EQ(used.Fog, FogMode::Exponential);
  EXPECT_FLOAT_EQ(used.FogDensity, 0.02f);
  EXPECT_EQ(used.AmbientColor, settings->AmbientColor);

  // FogMode stays Exponential, yet the device must get None: the switch overrides the mode.
  settings->Fog = false;
  sun->Shadows = false;
  Frame();
  EXPECT_EQ(render.Device().Settings().Fog, FogMode::None);
  EXPECT_FALSE(render.Device().ShadowsActive());
}

TEST_F(RenderSystemTest, PointLightsReachTheDeviceAndDirectionalOnesDoNot) {
  MakeCamera("Eye", Vec3(0, 1, 0), Vec3(0, 0, 1));
  GameObject* lampObject = GameObject::Create("Lamp");
  lampObject->GetTransform().SetPosition(Vec3(0, 2, 8));
  Light* lamp = lampObject->AddComponent<Light>();
  lamp->Range = 5.0f;
  // Stays active through both frames, so the counts of 1 and then 0 come from the lamp alone.
  Light* sun = GameObject::Create("Sun")->AddComponent<Light>();
  sun->Type = LightSourceType::Directional;
  Frame();
  EXPECT_EQ(render.Device().Stats().Lights, 1);
  lamp->GetGameObject().SetActive(false);
  Frame();
  EXPECT_EQ(render.Device().Stats().Lights, 0);
}

TEST_F(RenderSystemTest, GlobalShaderFloatsGoToTheDevice) {
  RenderSystem::SetGlobalFloat("_CurvatureY", -0.002f);
  EXPECT_FLOAT_EQ(render.Device().Globals().GetFloat("_CurvatureY"), -0.002f);
  EXPECT_FLOAT_EQ(RenderSystem::GetGlobalFloat("_CurvatureY"), -0.002f);
  // The second argument is returned for a name that was never set.
  EXPECT_FLOAT_EQ(RenderSystem::GetGlobalFloat("_Unset", 7.0f), 7.0f);

  auto* setter = GameObject::Create("Bend")->AddComponent<ShaderGlobalsSetter>();
  setter->Floats = {{"_CurvatureX", 0.001f}, {"_Dist", 12.0f}};
  // Called directly because this test runs no frame; it passes each named float on to the device.
  setter->Apply();
  EXPECT_FLOAT_EQ(render.Device().Globals().GetFloat("_CurvatureX"), 0.001f);
  EXPECT_FLOAT_EQ(render.Device().Globals().GetFloat("_Dist"), 12.0f);
}

TEST_F(RenderSystemTest, QualityTargetFrameRateAndScreenshotOnTheNullDevice) {
  EXPECT_EQ(render.QualityNames(), (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
  EXPECT_EQ(render.SetQuality(3), 3);
  EXPECT_EQ(render.QualityIndex(), 3);
  // -1 stands for no limit, which gives a target frame time of 0; a rate of 30 gives 1/30 s.
  EXPECT_EQ(render.TargetFrameRate(), -1);
  EXPECT_DOUBLE_EQ(render.TargetFrameSeconds(), 0.0);
  render.SetTargetFrameRate(30);
  EXPECT_DOUBLE_EQ(render.TargetFrameSeconds(), 1.0 / 30.0);

  // Must exist before the screenshot call to catch its message. The null device has no picture to
  // save, so the call returns false and the log names the path.
  LogCapture capture;
  Frame();
  EXPECT_FALSE(render.Screenshot("/tmp/never-written.png"));
  EXPECT_TRUE(capture.Contains("/tmp/never-written.png"));
}

TEST_F(RenderSystemTest, ComponentsEnabledBeforeTheSystemExistedAreDrawn) {
  Engine other;
  GameObject* eye = GameObject::Create("Eye");
  eye->AddComponent<Camera>();
  GameObject* box = GameObject::Create("Box");
  box->GetTransform().SetPosition(Vec3(0, 0, 5));
  box->AddComponent<MeshFilter>()->Source.Primitive = PrimitiveType::Box;
  auto* renderer = box->AddComponent<MeshRenderer>();
  // Added last, after the camera and renderer were enabled, so the system has to pick up
  // components that already exist.
  other.AddModule<RenderSystem>(std::make_unique<NullRenderDevice>());
  // Runs the second engine itself, since the objects were created in it and not in the fixture's
  // engine.
  other.Frame(1.0 / 60.0);
  EXPECT_TRUE(renderer->IsVisible());
}

}  // namespace
}  // namespace sk
