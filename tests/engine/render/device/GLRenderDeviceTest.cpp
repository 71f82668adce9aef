// Real OpenGL through SDL's offscreen driver (Mesa llvmpipe): draw, read the pixels back.
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/device/NullRenderDevice.h"

namespace sk {
namespace {

using test::GLDeviceTest;

float Luma(Color c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

bool Near(Color a, Color b, float tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

// A 2 m box standing on a 30 m plane, lit by a low sun from behind-right of the box so its
// shadow falls toward the camera's right, where the camera sees it.
struct BoxOnPlane {
  Mesh Plane = Mesh::Plane(Vec2(30.0f), 4, 4);
  Mesh Box = Mesh::Box(Vec3(2.0f));
  Material Ground;
  Material Crate;
  Vec3 SunDirection = glm::normalize(Vec3(1.0f, -0.7f, -0.8f));
  Mat4 BoxWorld = glm::translate(Mat4(1.0f), Vec3(0.0f, 1.0f, 0.0f));

  BoxOnPlane() {
    Ground.BaseColor = Color(0.7f, 0.7f, 0.7f, 1.0f);
    Crate.BaseColor = Color(0.8f, 0.3f, 0.2f, 1.0f);
  }

  FrameSettings Settings() const {
    FrameSettings settings;
    settings.Camera.Position = Vec3(0.0f, 7.0f, -11.0f);
    settings.Camera.Rotation = test::LookAlong(Vec3(0.0f, 0.0f, 0.0f) - settings.Camera.Position);
    settings.Camera.FieldOfView = 60.0f;
    settings.Clear = ClearMode::SolidColor;
    settings.ClearColor = Color(0.1f, 0.2f, 0.9f, 1.0f);
    settings.SunDirection = SunDirection;
    settings.Shadows.Distance = 40.0f;
    settings.Shadows.Resolution = 1024;
    return settings;
  }

  void Submit(RenderDevice& device) const {
    device.Submit(DrawItem{&Plane, -1, &Ground, nullptr, Mat4(1.0f), false, true, 0});
    device.Submit(DrawItem{&Box, -1, &Crate, nullptr, BoxWorld, true, true, 0});
  }

  // Where the sun's ray through a point of the box meets the ground.
  Vec3 ShadowOf(Vec3 pointOnBox) const { return pointOnBox + SunDirection * (pointOnBox.y / -SunDirection.y); }
};

Vec2 ToPixel(const FrameSettings& settings, Vec3 world, const RenderDevice& device) {
  Vec3 p = settings.Camera.WorldToScreenPoint(world, Vec2(device.Width(), device.Height()));
  return Vec2(p.x, p.y);
}

TEST_F(GLDeviceTest, LitBoxCastsItsShadowOnThePlane) {
  OpenDevice(320, 240);
  BoxOnPlane scene;
  FrameSettings settings = scene.Settings();
  device->BeginFrame(settings);
  scene.Submit(*device);
  device->EndFrame();
  ASSERT_TRUE(device->ShadowsActive());
  Image image;
  ASSERT_TRUE(device->ReadPixels(image));
  ASSERT_EQ(image.Width, 320);
  ASSERT_EQ(image.Height, 240);

  // The box's top face faces the sun: lit, neither black nor the clear colour.
  Vec2 top = ToPixel(settings, Vec3(0.0f, 2.0f, 0.0f), *device);
  Color boxColor = image.GetPixel(static_cast<int>(top.x), static_cast<int>(top.y));
  EXPECT_GT(Luma(boxColor), 0.2f) << "box pixel too dark";
  EXPECT_FALSE(Near(boxColor, settings.ClearColor, 0.05f)) << "box pixel shows the clear colour";
  EXPECT_GT(boxColor.x, boxColor.z) << "the crate is red";

  // Ground in the shadow of the box's middle against open ground on the far side.
  Vec2 shaded = ToPixel(settings, scene.ShadowOf(Vec3(0.0f, 1.2f, 0.0f)), *device);
  Vec2 open = ToPixel(settings, Vec3(-4.0f, 0.0f, -2.0f), *device);
  Color shadedColor = image.GetPixel(static_cast<int>(shaded.x), static_cast<int>(shaded.y));
  Color openColor = image.GetPixel(static_cast<int>(open.x), static_cast<int>(open.y));
  EXPECT_FALSE(Near(openColor, settings.ClearColor, 0.05f));
  EXPECT_LT(Luma(shadedColor), Luma(openColor) * 0.75f)
      << "shadow " << Luma(shadedColor) << " vs lit ground " << Luma(openColor);
  EXPECT_GT(Luma(shadedColor), 0.02f) << "ambient light still reaches the shadow";

  // Without shadows the same ground point is as bright as open ground.
  settings.Shadows.Enabled = false;
  device->BeginFrame(settings);
  scene.Submit(*device);
  device->EndFrame();
  ASSERT_TRUE(device->ReadPixels(image));
  Color unshaded = image.GetPixel(static_cast<int>(shaded.x), static_cast<int>(shaded.y));
  EXPECT_NEAR(Luma(unshaded), Luma(openColor), 0.05f);
}

// A car-sized box with 0.25 m of clearance over a wide plane, the sun 50 degrees up behind and
// to the side of it, seen from a chase camera. Every ground point that the box hides from the
// sun must be dark at every quality level that draws shadows: right under its bottom edge
// (the contact a depth offset larger than the clearance loses) and all along the shadow's
// length (a map spread too thin, or offsets that vary from texel to texel, leave lit streaks).
TEST_F(GLDeviceTest, ACarSizedBoxCastsAnUnbrokenContactShadowAtEveryQualityLevel) {
  OpenDevice(480, 270);
  Mesh plane = Mesh::Plane(Vec2(120.0f), 8, 8);
  Mesh body = Mesh::Box(Vec3(1.8f, 1.0f, 4.2f));
  Material ground, paint;
  ground.BaseColor = Color(0.6f, 0.6f, 0.6f, 1.0f);
  paint.BaseColor = Color(0.8f, 0.1f, 0.1f, 1.0f);
  const Mat4 bodyWorld = glm::translate(Mat4(1.0f), Vec3(0.0f, 0.75f, 0.0f));
  const Vec3 sun = glm::normalize(Vec3(0.55f, -1.0f, -0.5f));  // toward +x and the camera
  FrameSettings settings;
  settings.Camera.Position = Vec3(0.0f, 2.2f, -7.5f);
  settings.Camera.Rotation = test::LookAlong(Vec3(0.0f, 0.5f, 0.0f) - settings.Camera.Position);
  settings.Camera.FieldOfView = 60.0f;
  settings.Clear = ClearMode::SolidColor;
  settings.SunDirection = sun;
  settings.Shadows.Distance = 0.0f;  // each level's own
  auto shadowOf = [&](Vec3 p) { return p + sun * (p.y / -sun.y); };
  for (int level = 0; level < static_cast<int>(device->QualityLevels().size()); ++level) {
    device->SetQuality(level);
    if (!device->QualityLevels()[static_cast<size_t>(level)].Shadows) continue;
    SCOPED_TRACE(device->QualityNames()[static_cast<size_t>(level)]);
    device->BeginFrame(settings);
    device->Submit(DrawItem{&plane, -1, &ground, nullptr, Mat4(1.0f), false, true, 0});
    device->Submit(DrawItem{&body, -1, &paint, nullptr, bodyWorld, true, true, 0});
    device->EndFrame();
    Image image;
    ASSERT_TRUE(device->ReadPixels(image));
    auto luma = [&](Vec3 world) {
      Vec2 p = ToPixel(settings, world, *device);
      return Luma(image.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)));
    };
    const float open = luma(Vec3(-3.0f, 0.0f, -3.0f));
    // Ground whose way to the sun runs through the box at least 0.25 m inside its outline (off
    // the penumbra): behind it, where the way enters through the bottom 0.31 m above the ground
    // (the contact), and beside it along its length.
    std::vector<Vec3> through;
    for (float x : {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f})
      for (float y : {0.5f, 0.9f}) through.emplace_back(x, y, -1.85f);
    for (float z = -1.5f; z <= 1.51f; z += 0.5f)
      for (float y : {0.6f, 0.9f}) through.emplace_back(0.6f, y, z);
    int lit = 0, samples = 0;
    for (const Vec3& p : through) {
      ++samples;
      if (luma(shadowOf(p)) > open * 0.7f) ++lit;
    }
    EXPECT_EQ(lit, 0) << lit << " of " << samples << " shaded ground points lit; open ground " << open;
  }
}

// A flat road with a glowing marker far down it; the bend moves the marker on screen.
struct CurvedRoad {
  Mesh Road = Mesh::Plane(Vec2(20.0f, 400.0f), 2, 80);
  Mesh Marker = Mesh::Box(Vec3(3.0f));
  Material Asphalt;
  Material Glow;
  Vec3 MarkerPosition{0.0f, 1.5f, 120.0f};

  CurvedRoad() {
    Asphalt.BaseColor = Color(0.3f, 0.3f, 0.3f, 1.0f);
    Glow.Lit = false;
    Glow.BaseColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
  }

  FrameSettings Settings() const {
    FrameSettings settings;
    settings.Camera.Position = Vec3(0.0f, 3.0f, 0.0f);
    settings.Camera.Rotation = test::LookAlong(Vec3(0.0f, -0.05f, 1.0f));
    settings.Camera.FarClip = 500.0f;
    settings.Clear = ClearMode::SolidColor;
    settings.ClearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    settings.Shadows.Enabled = false;
    return settings;
  }

  // Centre of the red marker's pixels, or (-1, -1) when it is not on screen.
  Vec2 FindMarker(RenderDevice& device) const {
    device.BeginFrame(Settings());
    device.Submit(DrawItem{&Road, -1, &Asphalt, nullptr, Mat4(1.0f), false, true, 0});
    device.Submit(DrawItem{&Marker, -1, &Glow, nullptr, glm::translate(Mat4(1.0f), MarkerPosition), false, false, 0});
    device.EndFrame();
    Image image;
    if (!device.ReadPixels(image)) return Vec2(-1.0f);
    Vec2 sum(0.0f);
    int count = 0;
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) {
        Color c = image.GetPixel(x, y);
        if (c.x > 0.9f && c.y < 0.1f && c.z < 0.1f) {
          sum += Vec2(x, y);
          ++count;
        }
      }
    return count > 0 ? sum / static_cast<float>(count) : Vec2(-1.0f);
  }
};

TEST_F(GLDeviceTest, CurvatureGlobalsBendFarGeometry) {
  OpenDevice(320, 240);
  CurvedRoad road;
  Vec2 expected = ToPixel(road.Settings(), road.MarkerPosition, *device);

  // Zero bend (unset, then set to zero explicitly): exactly where the flat projection puts it.
  Vec2 unset = road.FindMarker(*device);
  ASSERT_GE(unset.x, 0.0f) << "marker not found";
  EXPECT_NEAR(unset.x, expected.x, 1.0f);
  EXPECT_NEAR(unset.y, expected.y, 1.0f);
  for (const char* name : {"_CurvatureX", "_CurvatureY", "_Dist"}) device->Globals().SetFloat(name, 0.0f);
  Vec2 flat = road.FindMarker(*device);
  EXPECT_EQ(flat, unset);

  struct Case {
    float CurvatureX, CurvatureY, Dist;
    float ExpectedDx, ExpectedDy;  // sign of the move on screen (y down); 0 = stays
  };
  const Case cases[] = {
      {0.0f, -0.0005f, 0.0f, 0.0f, +1.0f},  // negative y bend: the far road drops away
      {0.0f, 0.0005f, 0.0f, 0.0f, -1.0f},   // positive: it rises
      {0.001f, 0.0f, 0.0f, +1.0f, 0.0f},    // sideways: to the camera's right
      {-0.001f, 0.0f, 0.0f, -1.0f, 0.0f},
      {0.0f, -0.0005f, 200.0f, 0.0f, 0.0f},  // the marker is nearer than _Dist: no bend there
  };
  for (const Case& c : cases) {
    device->Globals().SetFloat("_CurvatureX", c.CurvatureX);
    device->Globals().SetFloat("_CurvatureY", c.CurvatureY);
    device->Globals().SetFloat("_Dist", c.Dist);
    Vec2 bent = road.FindMarker(*device);
    SCOPED_TRACE(::testing::Message() << "x " << c.CurvatureX << " y " << c.CurvatureY << " dist " << c.Dist);
    ASSERT_GE(bent.x, 0.0f) << "marker left the screen";
    Vec2 move = bent - flat;
    for (int axis = 0; axis < 2; ++axis) {
      float want = axis == 0 ? c.ExpectedDx : c.ExpectedDy;
      if (want == 0.0f)
        EXPECT_NEAR(move[axis], 0.0f, 0.5f) << "axis " << axis;
      else
        EXPECT_GT(move[axis] * want, 5.0f) << "axis " << axis << " moved " << move[axis];
    }
  }
}

// The bend moves a point d = (distance ahead along the camera's level forward) − _Dist by
// _CurvatureY·d² up and _CurvatureX·d² to the right. The marker's centre is 120 m ahead of the
// camera: with _Dist 20, d = 100 and d² = 10,000, so -0.0005 drops it 5 m and 0.0006 moves it
// 6 m right; with _Dist 70, d² = 2,500 and 0.0024 moves it 6 m right too.
TEST_F(GLDeviceTest, AFarPointMovesByTheCurvatureTimesTheSquareOfItsDistanceBeyondDist) {
  OpenDevice(320, 240);
  CurvedRoad road;
  for (const char* name : {"_CurvatureX", "_CurvatureY", "_Dist"}) device->Globals().SetFloat(name, 0.0f);
  const Vec2 flat = road.FindMarker(*device);
  struct Case {
    float CurvatureX, CurvatureY, Dist;
    Vec3 Moved;
  };
  for (const Case& c :
       {Case{0.0f, -0.0005f, 20.0f, Vec3(0.0f, -5.0f, 0.0f)}, Case{0.0006f, 0.0f, 20.0f, Vec3(6.0f, 0.0f, 0.0f)},
        Case{0.0024f, 0.0f, 70.0f, Vec3(6.0f, 0.0f, 0.0f)}}) {
    SCOPED_TRACE(::testing::Message() << "x " << c.CurvatureX << " y " << c.CurvatureY << " dist " << c.Dist);
    device->Globals().SetFloat("_CurvatureX", c.CurvatureX);
    device->Globals().SetFloat("_CurvatureY", c.CurvatureY);
    device->Globals().SetFloat("_Dist", c.Dist);
    Vec2 bent = road.FindMarker(*device);
    ASSERT_GE(bent.x, 0.0f) << "marker left the screen";
    // The marker's faces lie at slightly different distances, so its pixels move by the
    // predicted amount to within a tenth (and a pixel).
    const Vec2 predicted = ToPixel(road.Settings(), road.MarkerPosition + c.Moved, *device) -
                           ToPixel(road.Settings(), road.MarkerPosition, *device);
    const Vec2 moved = bent - flat;
    EXPECT_NEAR(moved.x, predicted.x, 0.1f * std::abs(predicted.x) + 1.0f);
    EXPECT_NEAR(moved.y, predicted.y, 0.1f * std::abs(predicted.y) + 1.0f);
    EXPECT_GT(glm::length(predicted), 8.0f) << "a move the test can see";
  }
}

TEST_F(GLDeviceTest, UploadsOnlyNewOrChangedMeshes) {
  OpenDevice(64, 48);
  BoxOnPlane scene;
  auto frame = [&] {
    device->BeginFrame(scene.Settings());
    scene.Submit(*device);
    device->EndFrame();
    return device->Stats().MeshUploads;
  };
  EXPECT_EQ(frame(), 2);
  EXPECT_EQ(frame(), 0);
  scene.Box.EditVertices()[0] += Vec3(0.1f);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(frame(), 0);
}

TEST_F(GLDeviceTest, BrokenMeshIsLoggedAndSkipped) {
  OpenDevice(64, 48);
  Mesh broken = Mesh::Box();
  broken.Name = "BentCrate";
  std::vector<uint32_t> triangles = broken.Triangles();
  triangles[4] = 999;
  broken.SetTriangles(triangles);
  Material material;
  LogCapture log;
  FrameSettings settings = BoxOnPlane().Settings();
  for (int i = 0; i < 2; ++i) {
    device->BeginFrame(settings);
    device->Submit(DrawItem{&broken, -1, &material, nullptr, glm::translate(Mat4(1.0f), Vec3(0, 1, 0)), true, true, 0});
    device->EndFrame();
  }
  ASSERT_EQ(log.Errors().size(), 1u) << "logged once per revision of the mesh";
  EXPECT_NE(log.Errors()[0].find("BentCrate"), std::string::npos);
  EXPECT_NE(log.Errors()[0].find("999"), std::string::npos);
}

TEST_F(GLDeviceTest, PropertyBlockOverridesEmission) {
  OpenDevice(64, 48);
  Mesh box = Mesh::Box(Vec3(4.0f));
  Material dark;
  dark.BaseColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
  MaterialPropertyBlock glow;
  glow.SetColor("_EmissionColor", Color(0.0f, 1.0f, 0.0f, 1.0f));
  FrameSettings settings;
  settings.Camera.Position = Vec3(0, 0, -6);
  settings.Clear = ClearMode::SolidColor;
  settings.ClearColor = Color(0, 0, 1, 1);
  auto centre = [&](const MaterialPropertyBlock* block) {
    device->BeginFrame(settings);
    device->Submit(DrawItem{&box, -1, &dark, block, Mat4(1.0f), false, false, 0});
    device->EndFrame();
    Image image;
    EXPECT_TRUE(device->ReadPixels(image));
    return image.GetPixel(32, 24);
  };
  EXPECT_LT(centre(nullptr).y, 0.05f);
  EXPECT_GT(centre(&glow).y, 0.95f);
}

TEST_F(GLDeviceTest, PointLightBrightensTheGroundNearIt) {
  OpenDevice(160, 120);
  Mesh ground = Mesh::Plane(Vec2(40.0f));
  Material grey;
  grey.BaseColor = Color(0.8f, 0.8f, 0.8f, 1.0f);
  FrameSettings settings;
  settings.Camera.Position = Vec3(0, 10, -10);
  settings.Camera.Rotation = test::LookAlong(Vec3(0, -1, 1));
  settings.SunIntensity = 0.0f;
  settings.AmbientColor = Color(0.05f, 0.05f, 0.05f, 1.0f);
  auto brightnessAtOrigin = [&](bool withLight) {
    device->BeginFrame(settings);
    device->Submit(DrawItem{&ground, -1, &grey, nullptr, Mat4(1.0f), false, true, 0});
    if (withLight) {
      LightItem lamp;
      lamp.Position = Vec3(0, 2, 0);
      lamp.Range = 8.0f;
      lamp.Intensity = 3.0f;
      EXPECT_TRUE(device->SubmitLight(lamp));
    }
    device->EndFrame();
    Image image;
    EXPECT_TRUE(device->ReadPixels(image));
    Vec2 p = ToPixel(settings, Vec3(0.0f), *device);
    return Luma(image.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)));
  };
  float dark = brightnessAtOrigin(false);
  float lit = brightnessAtOrigin(true);
  EXPECT_GT(lit, dark + 0.2f);
}

TEST_F(GLDeviceTest, UiQuadsAndTextDrawOverTheFrame) {
  OpenDevice(200, 100);
  auto font = Font::Load(Font::DefaultPath(), 32.0f);
  ASSERT_FALSE(font->IsFallback());
  FrameSettings settings;
  settings.Clear = ClearMode::SolidColor;
  settings.ClearColor = Color(0, 0, 0, 1);
  std::vector<UIQuad> quads;
  UIQuad panel;
  panel.Min = Vec2(10, 10);
  panel.Max = Vec2(60, 40);
  panel.QuadColor = Color(0, 1, 0, 1);
  quads.push_back(panel);
  font->Layout("WWW", Vec2(100, 50), 32.0f, Color(1, 1, 1, 1), quads);
  device->BeginFrame(settings);
  device->SubmitUI(quads);
  device->EndFrame();
  Image image;
  ASSERT_TRUE(device->ReadPixels(image));
  EXPECT_GT(image.GetPixel(35, 25).y, 0.95f) << "inside the panel (y down from the top)";
  EXPECT_LT(image.GetPixel(35, 80).y, 0.05f) << "below the panel";
  int textPixels = 0;
  for (int y = 50; y < 90; ++y)
    for (int x = 100; x < 200; ++x) textPixels += Luma(image.GetPixel(x, y)) > 0.5f;
  EXPECT_GT(textPixels, 60) << "glyphs were drawn";
}

TEST_F(GLDeviceTest, ScreenshotWritesTheFrameAsPng) {
  OpenDevice(64, 48);
  FrameSettings settings;
  settings.Clear = ClearMode::SolidColor;
  settings.ClearColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
  device->BeginFrame(settings);
  device->EndFrame();
  auto path = (std::filesystem::temp_directory_path() / "skidline-render-shot" / "frame.png").string();
  std::filesystem::remove(path);
  ASSERT_TRUE(device->Screenshot(path));
  std::string error;
  auto shot = Texture::LoadFromFile(path, error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->Width(), 64);
  EXPECT_EQ(shot->Height(), 48);
  EXPECT_TRUE(Near(shot->GetPixel(10, 10), settings.ClearColor, 0.01f));
}

TEST_F(GLDeviceTest, MultisampledQualityStillResolvesTheFrame) {
  OpenDevice(160, 120);
  BoxOnPlane scene;
  for (int quality = 0; quality < static_cast<int>(device->QualityLevels().size()); ++quality) {
    device->SetQuality(quality);
    FrameSettings settings = scene.Settings();
    device->BeginFrame(settings);
    scene.Submit(*device);
    device->EndFrame();
    SCOPED_TRACE(device->Quality().Name);
    EXPECT_EQ(device->ShadowsActive(), device->Quality().Shadows);
    Image image;
    ASSERT_TRUE(device->ReadPixels(image));
    Vec2 top = ToPixel(settings, Vec3(0.0f, 2.0f, 0.0f), *device);
    EXPECT_GT(Luma(image.GetPixel(static_cast<int>(top.x), static_cast<int>(top.y))), 0.2f);
    EXPECT_EQ(device->Samples() > 1, device->Quality().Msaa > 1) << device->Samples() << " samples";
  }
}

TEST_F(GLDeviceTest, FollowsTheWindowSize) {
  OpenDevice(64, 48);
  FrameSettings settings;
  settings.Clear = ClearMode::SolidColor;
  Image image;
  for (auto [width, height] : {std::pair{64, 48}, std::pair{100, 30}}) {
    window->SetSize(width, height);
    device->BeginFrame(settings);
    device->EndFrame();
    ASSERT_TRUE(device->ReadPixels(image));
    EXPECT_EQ(image.Width, width);
    EXPECT_EQ(image.Height, height);
    EXPECT_FLOAT_EQ(device->Aspect(), static_cast<float>(width) / static_cast<float>(height));
  }
}

TEST_F(GLDeviceTest, NullDeviceCullsTheSameItems) {
  OpenDevice(160, 120);
  NullRenderDevice null(160, 120);
  Mesh box = Mesh::Box();
  Material material;
  FrameSettings settings;
  settings.Camera.Position = Vec3(0, 2, -10);
  std::vector<Mat4> places;
  for (int x = -30; x <= 30; x += 6)
    for (int z = -20; z <= 40; z += 6) places.push_back(glm::translate(Mat4(1.0f), Vec3(x, 0, z)));
  for (RenderDevice* d : {static_cast<RenderDevice*>(device.get()), static_cast<RenderDevice*>(&null)}) {
    d->BeginFrame(settings);
    for (const auto& world : places) d->Submit(DrawItem{&box, -1, &material, nullptr, world, true, true, 0});
    d->EndFrame();
  }
  EXPECT_EQ(device->Stats().Visible, null.Stats().Visible);
  EXPECT_EQ(device->Stats().ShadowCasters, null.Stats().ShadowCasters);
  EXPECT_GT(null.Stats().Visible, 0);
  EXPECT_LT(null.Stats().Visible, static_cast<int>(places.size()));
}

}  // namespace
}  // namespace sk
