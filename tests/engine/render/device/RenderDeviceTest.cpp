// The device logic every back end shares, run on the null device: culling, shadow volume,
// light selection, budgets, ordering and quality levels.
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/device/NullRenderDevice.h"

namespace sk {
namespace {

// Keeps what the device hands to its back end.
class RecordingDevice : public NullRenderDevice {
 public:
  using NullRenderDevice::NullRenderDevice;
  // The frame as it was last rendered, copied so that a test can look into its lists after
  // EndFrame. Each rendered frame replaces it.
  FrameData Last;

 protected:
  // The copy is taken before the base class runs, so Last shows the frame as it was handed over,
  // whatever the base then does with frame_.
  void RenderFrame() override {
    Last = frame_;
    NullRenderDevice::RenderFrame();
  }
};

// A pure translation, so a box placed with it has its world bounds centred on the given position;
// tests below read that centre back to tell items apart.
Mat4 At(Vec3 position) { return glm::translate(Mat4(1.0f), position); }

// Tests change the settings member first and then pass it to BeginFrame. The camera stands at
// height 2, so items at y = 2 lie on its axis and only their x and z decide whether they are seen.
class NullDeviceTest : public ::testing::Test {
 protected:
  NullDeviceTest() {
    settings.Camera.Position = Vec3(0.0f, 2.0f, 0.0f);  // looking along +z
    settings.Camera.FieldOfView = 60.0f;
    settings.Camera.FarClip = 300.0f;
  }
  // The item points at the fixture's own box and material, which outlive every frame of a test. A
  // null material means the opaque one, and sub-mesh -1 draws the whole mesh.
  DrawItem Item(Vec3 position, const Material* material = nullptr) {
    return DrawItem{&box, -1, material ? material : &opaque, nullptr, At(position), true, true, 0};
  }

  RecordingDevice device{640, 360};
  FrameSettings settings;
  Mesh box = Mesh::Box();
  Material opaque;
};

TEST_F(NullDeviceTest, SubmitAnswersWhetherTheItemIsInView) {
  struct Case {
    Vec3 Position;
    bool Visible;
  };
  // At 10 m ahead, half of the 60 degree angle opens 10 × tan 30° ≈ 5.8 m, or about 10.3 m once
  // widened by the 16:9 screen. An item 40 m to the right or 38 m above the axis is therefore well
  // outside.
  const Case cases[] = {
      {{0, 2, 10}, true},    // straight ahead
      {{0, 2, -10}, false},  // behind
      {{40, 2, 10}, false},  // far off to the right
      {{0, 2, 299}, true},   // just inside the far plane
      {{0, 2, 320}, false},  // beyond it
      {{0, 40, 10}, false},  // high above
  };
  device.BeginFrame(settings);
  for (const Case& c : cases)
    EXPECT_EQ(device.Submit(Item(c.Position)), c.Visible) << c.Position.x << " " << c.Position.y << " " << c.Position.z;
  device.EndFrame();
  // Culled items count as submitted too. The two visible boxes of 12 triangles each make the 24.
  EXPECT_EQ(device.Stats().Submitted, 6);
  EXPECT_EQ(device.Stats().Visible, 2);
  EXPECT_EQ(device.Stats().Triangles, 24);
  EXPECT_EQ(device.FramesRendered(), 1);
}

TEST_F(NullDeviceTest, SubMeshIndexPicksTheTrianglesDrawn) {
  std::vector<uint32_t> all = box.Triangles();
  // The first 6 indices are 2 triangles and the remaining 30 are 10, which gives the counts
  // expected below.
  box.SetSubMeshes({{all.begin(), all.begin() + 6}, {all.begin() + 6, all.end()}});
  struct Case {
    int SubMesh;
    int64_t Triangles;
  };
  // Past the last sub-mesh: the last one again, as for extra materials of a renderer.
  for (Case c : {Case{-1, 12}, Case{0, 2}, Case{1, 10}, Case{4, 10}}) {
    device.BeginFrame(settings);
    DrawItem item = Item({0, 2, 10});
    item.SubMesh = c.SubMesh;
    device.Submit(item);
    device.EndFrame();
    EXPECT_EQ(device.Stats().Triangles, c.Triangles) << "sub-mesh " << c.SubMesh;
  }
}

TEST_F(NullDeviceTest, WideCullingViewKeepsWhatTheBendMayPullIntoSight) {
  // The item at x = 40 is the one the 60 degree view rejects. Half of 179 degrees opens 10 × tan
  // 89.5° ≈ 1,146 m at that depth, yet the angle stays under 180, so nothing behind the camera
  // gets in.
  settings.CullingFieldOfView = 179.0f;
  device.BeginFrame(settings);
  EXPECT_TRUE(device.Submit(Item({40, 2, 10})));
  EXPECT_FALSE(device.Submit(Item({0, 2, -10}))) << "still nothing behind the camera";
  device.EndFrame();
}

TEST_F(NullDeviceTest, CullingMaskSkipsLayers) {
  // Clears bit 5 alone. The item stands in plain view, so only its layer can make Submit refuse
  // it.
  settings.CullingMask = ~(1u << 5);
  device.BeginFrame(settings);
  DrawItem item = Item({0, 2, 10});
  item.Layer = 5;
  EXPECT_FALSE(device.Submit(item));
  item.Layer = 4;
  EXPECT_TRUE(device.Submit(item));
  device.EndFrame();
}

TEST_F(NullDeviceTest, OffScreenItemsStillCastIntoTheShadowMap) {
  settings.SunDirection = Vec3(0.0f, -1.0f, 1.0f);  // shadows fall forward, into view
  settings.Shadows.Distance = 40.0f;
  device.BeginFrame(settings);
  ASSERT_TRUE(device.ShadowsActive());
  // False says only that the item is not in view; the device still keeps it as a shadow caster.
  EXPECT_FALSE(device.Submit(Item({0, 2, -3})));  // just behind the camera
  DrawItem nonCaster = Item({0, 2, 10});
  nonCaster.CastShadows = false;
  device.Submit(nonCaster);
  // In view, since the far plane is at 300 m, but outside the 40 m shadow range. With the
  // non-caster also left out, the box behind the camera is the one caster that remains.
  device.Submit(Item({0, 2, 250}));  // far beyond the shadow distance
  device.EndFrame();
  ASSERT_EQ(device.Last.Casters.size(), 1u);
  EXPECT_FLOAT_EQ(device.Last.Casters[0].WorldBounds.Center.z, -3.0f);

  // The view up to the shadow distance lies inside the shadow volume.
  Frustum shadowVolume(device.ShadowMatrix());
  for (float depth : {1.0f, 20.0f, 39.0f}) EXPECT_TRUE(shadowVolume.Contains(Vec3(0.0f, 2.0f, depth)));
}

TEST_F(NullDeviceTest, OpaqueGroupedByMaterialAndTransparentFarToNear) {
  Material other, glass;
  glass.Alpha = AlphaMode::Blend;
  device.BeginFrame(settings);
  // The two opaque items are submitted with another material between them, and the glass in the
  // order 20, 40, 5, so neither expected order can come from submission order alone.
  device.Submit(Item({0, 2, 10}, &opaque));
  device.Submit(Item({0, 2, 20}, &glass));
  device.Submit(Item({1, 2, 10}, &other));
  device.Submit(Item({0, 2, 40}, &glass));
  device.Submit(Item({2, 2, 10}, &opaque));
  device.Submit(Item({0, 2, 5}, &glass));
  device.EndFrame();
  const auto& opaqueList = device.Last.Opaque;
  ASSERT_EQ(opaqueList.size(), 3u);
  // Which material comes first is left open: the check fails only when the odd one sits between
  // the other two.
  EXPECT_TRUE(opaqueList[0].Item.MaterialData == opaqueList[1].Item.MaterialData ||
              opaqueList[1].Item.MaterialData == opaqueList[2].Item.MaterialData)
      << "items of one material are next to each other";
  const auto& see = device.Last.Transparent;
  ASSERT_EQ(see.size(), 3u);
  // Blending needs whatever lies behind to be drawn already, hence farthest first.
  EXPECT_FLOAT_EQ(see[0].WorldBounds.Center.z, 40.0f);
  EXPECT_FLOAT_EQ(see[1].WorldBounds.Center.z, 20.0f);
  EXPECT_FLOAT_EQ(see[2].WorldBounds.Center.z, 5.0f);
  EXPECT_EQ(device.Stats().ShadowCasters, 3) << "see-through items cast no shadow";
}

TEST_F(NullDeviceTest, KeepsTheNearestLightsTheQualityLevelShades) {
  // Low shades each pixel with the nearest four, the other levels with the nearest eight.
  const struct {
    const char* Level;
    size_t Kept;
  } cases[] = {{"Low", 4}, {"Medium", 8}, {"Ultra", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Level);
    const auto& names = device.QualityNames();
    // The level's name must be in the list: for an unknown one find gives the end, and SetQuality
    // would clamp that index to the last level.
    device.SetQuality(static_cast<int>(std::find(names.begin(), names.end(), c.Level) - names.begin()));
    device.BeginFrame(settings);
    for (int i = 0; i < 12; ++i) {
      LightItem light;
      // z runs from 120 for the first light down to 10 for the last, so keeping the first ones
      // submitted would fail.
      light.Position = Vec3(0.0f, 2.0f, 10.0f + 10.0f * static_cast<float>(11 - i));  // nearest submitted last
      light.Range = 5.0f;
      // Accepted even when it is dropped later, because nearer lights may still follow in the same
      // frame.
      EXPECT_TRUE(device.SubmitLight(light));
    }
    LightItem behind;
    behind.Position = Vec3(0.0f, 2.0f, -30.0f);
    EXPECT_FALSE(device.SubmitLight(behind)) << "lights nothing in view";
    device.EndFrame();
    ASSERT_EQ(device.Last.Lights.size(), c.Kept);
    // The lights stand 10 m apart from z = 10: four kept reach to 40, eight to 80.
    const float farthestKept = 10.0f + 10.0f * static_cast<float>(c.Kept - 1);
    for (const auto& light : device.Last.Lights) EXPECT_LE(light.Position.z, farthestKept);
    EXPECT_EQ(device.Stats().Lights, static_cast<int>(c.Kept));
    // The 13 are the twelve in view and the one behind, which counts as dropped as well: 9 on Low,
    // 5 on the others.
    EXPECT_EQ(device.Stats().LightsDropped, static_cast<int>(13 - c.Kept));
  }
}

TEST_F(NullDeviceTest, ParticlesBeyondTheBudgetAreDropped) {
  device.SetQuality(0);
  int budget = device.Quality().ParticleBudget;
  // The budget must be at least 50, or the unsigned subtraction wraps round to a huge size.
  std::vector<ParticleQuad> quads(static_cast<size_t>(budget) - 50);
  device.BeginFrame(settings);
  EXPECT_EQ(device.SubmitParticles({quads, nullptr, BlendMode::Alpha, 0}), budget - 50);
  // A batch that does not fit is cut, not refused: the 50 places left are filled from it.
  EXPECT_EQ(device.SubmitParticles({quads, nullptr, BlendMode::Additive, 0}), 50);
  EXPECT_EQ(device.SubmitParticles({quads, nullptr, BlendMode::Additive, 0}), 0);
  device.EndFrame();
  EXPECT_EQ(device.Stats().Particles, budget);
  // With a budget of 1,000, three batches of 950 make 2,850; 1,000 are kept and 1,850 dropped,
  // which is 2 × 950 - 50.
  EXPECT_EQ(device.Stats().ParticlesDropped, 2 * (budget - 50) - 50);
  // The third batch got no place and leaves no empty entry behind.
  ASSERT_EQ(device.Last.Particles.size(), 2u);
  EXPECT_EQ(device.Last.Particles[1].Quads.size(), 50u);
}

TEST_F(NullDeviceTest, SubmittedDataIsCopiedForTheFrame) {
  std::vector<RibbonPoint> points = {{Vec3(0, 0, 5), 1.0f, Color(1.0f)}, {Vec3(0, 0, 6), 1.0f, Color(1.0f)}};
  std::vector<UIQuad> quads(3);
  device.BeginFrame(settings);
  Ribbon ribbon;
  ribbon.Points = points;
  device.SubmitRibbon(ribbon);
  device.SubmitUI(quads);
  // The sources are emptied while the frame is still open, as a caller reusing its vectors would
  // do; the frame must still hold two points and three quads.
  points.clear();
  quads.clear();
  device.EndFrame();
  ASSERT_EQ(device.Last.Ribbons.size(), 1u);
  EXPECT_EQ(device.Last.Ribbons[0].Points.size(), 2u);
  EXPECT_EQ(device.Last.UI.size(), 3u);
}

TEST_F(NullDeviceTest, MisuseIsLoggedNotFatal) {
  LogCapture log;
  // No BeginFrame has run yet, so even an item in plain view is refused, and the EndFrame after it
  // has no frame to close.
  EXPECT_FALSE(device.Submit(Item({0, 2, 10})));
  device.EndFrame();
  EXPECT_FALSE(device.Screenshot("/nonexistent/shot.png"));
  EXPECT_TRUE(log.Contains("Submit outside"));
  EXPECT_TRUE(log.Contains("/nonexistent/shot.png"));
  device.BeginFrame(settings);
  DrawItem empty = Item({0, 2, 10});
  // Inside an open frame and in view, so the missing mesh is the only reason to refuse it.
  empty.MeshData = nullptr;
  EXPECT_FALSE(device.Submit(empty));
  device.EndFrame();
}

TEST_F(NullDeviceTest, QualityLevelsByIndexAndName) {
  EXPECT_EQ(device.QualityNames(), (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
  LogCapture log;
  EXPECT_EQ(device.SetQuality(2), 2);
  EXPECT_EQ(device.Quality().Name, "High");
  EXPECT_EQ(device.SetQuality(7), 3) << "clamped into the list";
  EXPECT_EQ(device.SetQuality(-1), 0);
  EXPECT_TRUE(log.Contains("quality level 7 does not exist"));

  // The low level has no shadows, and that applies at the next frame.
  device.BeginFrame(settings);
  // Level 0 is still selected from the SetQuality(-1) above.
  EXPECT_FALSE(device.ShadowsActive());
  device.EndFrame();
  device.SetQuality(1);
  device.BeginFrame(settings);
  EXPECT_TRUE(device.ShadowsActive());
  device.EndFrame();

  // The index was 1, which a list of one level does not have, so it must come back to 0.
  device.SetQualityLevels({{"Only", true, 256, 10.0f, 5, 1}});
  EXPECT_EQ(device.QualityIndex(), 0);
  EXPECT_EQ(device.QualityNames(), std::vector<std::string>{"Only"});
}

TEST(FrustumTest, PerspectiveAndOrthographicBoxes) {
  CameraView camera;
  camera.Position = Vec3(0.0f);
  camera.Rotation = test::LookAlong(Vec3(1, 0, 0));  // looking along +x
  Frustum view(camera.ViewProjection(16.0f / 9.0f));
  EXPECT_TRUE(view.Intersects(Bounds(Vec3(10, 0, 0), Vec3(1.0f))));
  EXPECT_FALSE(view.Intersects(Bounds(Vec3(-10, 0, 0), Vec3(1.0f))));
  EXPECT_TRUE(view.Intersects(Bounds(Vec3(0, 0, 0), Vec3(1.0f)))) << "straddles the near plane";
  // 30 m to the side at 10 m ahead is about 72 degrees off the axis.
  EXPECT_FALSE(view.Intersects(Bounds(Vec3(10, 0, 30), Vec3(1.0f))));
  EXPECT_TRUE(view.Intersects(Bounds(Vec3(10, 0, 30), Vec3(50.0f)))) << "big enough to reach in";

  Frustum box(glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f));
  EXPECT_TRUE(box.Contains(Vec3(0.9f, -0.9f, 0.5f)));
  EXPECT_FALSE(box.Contains(Vec3(1.1f, 0.0f, 0.0f)));
  // The centre lies 0.5 outside the face at x = 1, so a radius of 0.6 reaches in and 0.4 does not.
  EXPECT_TRUE(box.IntersectsSphere(Vec3(1.5f, 0.0f, 0.0f), 0.6f));
  EXPECT_FALSE(box.IntersectsSphere(Vec3(1.5f, 0.0f, 0.0f), 0.4f));
}

TEST(CameraViewTest, ScreenPointsFollowTheEngineFrame) {
  CameraView camera;
  camera.Position = Vec3(0, 1, 0);
  Vec2 screen(200, 100);
  Vec3 ahead = camera.WorldToScreenPoint(Vec3(0, 1, 10), screen);
  EXPECT_NEAR(ahead.x, 100.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 50.0f, 1e-3f);
  // The z of a screen point is the distance ahead of the camera, not a normalised depth.
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  Vec3 rightUp = camera.WorldToScreenPoint(Vec3(2, 3, 10), screen);
  EXPECT_GT(rightUp.x, 100.0f) << "+x is to the right";
  EXPECT_LT(rightUp.y, 50.0f) << "+y is up, screen y runs down";
  Vec3 direction = camera.ScreenPointToDirection(Vec2(rightUp), screen);
  // The point less the camera's position, (2, 3, 10) - (0, 1, 0): going to the screen and back
  // must give the same direction.
  Vec3 expected = glm::normalize(Vec3(2, 2, 10));
  EXPECT_NEAR(glm::dot(direction, expected), 1.0f, 1e-5f);
}

// The low quality level sees 220 m at most: what lies beyond is culled, and a scene without fog
// gets a haze of its horizon colour ending at the cut so nothing pops out of a clear sky; a
// scene's own linear fog closes in to end there. The medium level keeps the camera's 300 m.
TEST_F(NullDeviceTest, TheLowQualityLevelPullsTheFarPlaneInAndHazesTheCut) {
  device.SetQuality(0);
  device.BeginFrame(settings);
  EXPECT_TRUE(device.Submit(Item({0, 2, 210})));
  EXPECT_FALSE(device.Submit(Item({0, 2, 240})));
  // The device adjusts its own copy: the caller's settings keep 300 m, which the medium level gets
  // back below.
  EXPECT_FLOAT_EQ(device.Settings().Camera.FarClip, 220.0f);
  EXPECT_EQ(device.Settings().Fog, FogMode::Linear);
  EXPECT_FLOAT_EQ(device.Settings().FogEnd, 220.0f);
  EXPECT_EQ(device.Settings().FogColor, settings.SkyHorizonColor);
  device.EndFrame();

  settings.Fog = FogMode::Linear;
  settings.FogStart = 50.0f;
  settings.FogEnd = 400.0f;
  device.BeginFrame(settings);
  EXPECT_FLOAT_EQ(device.Settings().FogEnd, 220.0f);
  // The start has to stay nearer than the end that was pulled in.
  EXPECT_LT(device.Settings().FogStart, 220.0f);
  device.EndFrame();

  device.SetQuality(1);
  device.BeginFrame(settings);
  EXPECT_TRUE(device.Submit(Item({0, 2, 299})));
  EXPECT_FLOAT_EQ(device.Settings().Camera.FarClip, 300.0f);
  EXPECT_FLOAT_EQ(device.Settings().FogEnd, 400.0f);
  device.EndFrame();
}

}  // namespace
}  // namespace sk
