// The surfaces made at load: each tiles without a seam, comes out the same every time, and the
// road carries its kerbs and lines where a 12 m carriageway has them. Materials name them by
// path and choose how their coordinates are projected.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialDescription.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SurfaceTexture.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"

namespace sk {
namespace {

float Luma(Color c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// Mean absolute difference of luma between two columns (or rows) of pixels.
float ColumnStep(const Texture& t, int a, int b) {
  float sum = 0.0f;
  for (int y = 0; y < t.Height(); ++y) sum += std::abs(Luma(t.GetPixel(a, y)) - Luma(t.GetPixel(b, y)));
  return sum / t.Height();
}
float RowStep(const Texture& t, int a, int b) {
  float sum = 0.0f;
  for (int x = 0; x < t.Width(); ++x) sum += std::abs(Luma(t.GetPixel(x, a)) - Luma(t.GetPixel(x, b)));
  return sum / t.Width();
}

// The step across the wrap (last column to the first) is no larger than a step inside the
// tile: no seam shows where copies of the tile meet.
TEST(SurfaceTexture, EverySurfaceTilesWithoutASeamAndIsTheSameEachTime) {
  for (const std::string& name : SurfaceTexture::Names()) {
    SCOPED_TRACE(name);
    auto texture = SurfaceTexture::Make(name);
    ASSERT_TRUE(texture);
    const int w = texture->Width(), h = texture->Height();
    ASSERT_GE(w, 128);
    const float inside = 0.5f * (ColumnStep(*texture, w / 2 - 1, w / 2) + ColumnStep(*texture, w / 3, w / 3 + 1));
    EXPECT_LT(ColumnStep(*texture, w - 1, 0), inside * 1.6f + 0.01f);
    const float insideRows = 0.5f * (RowStep(*texture, h / 2 - 1, h / 2) + RowStep(*texture, h / 3, h / 3 + 1));
    EXPECT_LT(RowStep(*texture, h - 1, 0), insideRows * 1.6f + 0.01f);
    EXPECT_EQ(SurfaceTexture::Make(name)->Pixels(), texture->Pixels());
  }
}

// Not flat colours: each surface varies across its tile, and each is its own colour.
TEST(SurfaceTexture, SurfacesHaveGrainAndTheirOwnColour) {
  struct Case {
    const char* Name;
    bool (*Hue)(Color mean);
  };
  const Case cases[] = {
      {"grass", [](Color m) { return m.y > m.x && m.y > m.z; }},
      {"sand", [](Color m) { return m.x > m.z + 0.1f && Luma(m) > 0.5f; }},
      {"dirt", [](Color m) { return m.x > m.z && Luma(m) < 0.5f; }},
      {"asphalt", [](Color m) { return Luma(m) < 0.32f && std::abs(m.x - m.z) < 0.05f; }},
      {"concrete", [](Color m) { return Luma(m) > 0.45f && std::abs(m.x - m.z) < 0.08f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto t = SurfaceTexture::Make(c.Name);
    ASSERT_TRUE(t);
    Color mean(0.0f);
    float sumSq = 0.0f, sum = 0.0f;
    const int n = t->Width() * t->Height();
    for (int y = 0; y < t->Height(); ++y)
      for (int x = 0; x < t->Width(); ++x) {
        const Color p = t->GetPixel(x, y);
        mean += p;
        sum += Luma(p);
        sumSq += Luma(p) * Luma(p);
      }
    mean /= static_cast<float>(n);
    const float spread = std::sqrt(std::max(0.0f, sumSq / n - (sum / n) * (sum / n)));
    EXPECT_TRUE(c.Hue(mean)) << mean.x << " " << mean.y << " " << mean.z;
    EXPECT_GT(spread, 0.015f) << "grain";
  }
}

// Across 12 m in 256 texels: kerbs within 0.45 m of each edge, red and white blocks of 1 m
// (512 texels are 20 m, so 25.6 a metre); the edge line 0.6-0.75 m in; the centre line
// dashed 4 m on and 6 m off.
TEST(SurfaceTexture, TheRoadHasKerbsEdgeLinesAndADashedCentreLine) {
  auto road = SurfaceTexture::Make("road");
  ASSERT_TRUE(road);
  ASSERT_EQ(road->Width(), 256);
  ASSERT_EQ(road->Height(), 512);
  auto texelAcross = [](float metres) { return static_cast<int>(metres / 12.0f * 256.0f); };
  auto texelAlong = [](float metres) { return static_cast<int>(metres / 20.0f * 512.0f); };
  const Color redKerb = road->GetPixel(texelAcross(0.25f), texelAlong(0.5f));
  const Color whiteKerb = road->GetPixel(texelAcross(0.25f), texelAlong(1.5f));
  EXPECT_GT(redKerb.x, 0.6f);
  EXPECT_LT(redKerb.y, 0.2f);
  EXPECT_GT(Luma(whiteKerb), 0.8f);
  const Color rightKerb = road->GetPixel(255 - texelAcross(0.25f), texelAlong(0.5f));
  EXPECT_GT(rightKerb.x, 0.6f) << "the far kerb too";
  for (float along : {2.0f, 7.0f, 13.0f})
    EXPECT_GT(Luma(road->GetPixel(texelAcross(0.68f), texelAlong(along))), 0.75f) << "edge line at " << along;
  EXPECT_GT(Luma(road->GetPixel(128, texelAlong(2.0f))), 0.75f) << "a dash";
  EXPECT_LT(Luma(road->GetPixel(128, texelAlong(7.0f))), 0.4f) << "a gap";
  EXPECT_LT(Luma(road->GetPixel(texelAcross(3.0f), texelAlong(5.0f))), 0.4f) << "asphalt in the lane";
}

// Where nothing is drawn a surface is made only when something reads its pixels, and then it
// is the surface, pixel for pixel; where the device draws, it is made at load as before.
TEST(SurfaceTexture, WhereNothingIsDrawnSurfacesAreMadeOnlyWhenRead) {
  for (const std::string& name : SurfaceTexture::Names()) {
    SCOPED_TRACE(name);
    auto deferred = SurfaceTexture::MakeDeferred(name);
    ASSERT_TRUE(deferred);
    EXPECT_FALSE(deferred->HasPixels());
    auto made = SurfaceTexture::Make(name);
    EXPECT_EQ(deferred->Width(), made->Width());
    EXPECT_EQ(deferred->Height(), made->Height());
    EXPECT_EQ(deferred->Name, made->Name);
    const Texture copy = *deferred;  // a copy made before the pixels makes them itself
    EXPECT_EQ(deferred->GetPixel(3, 5), made->GetPixel(3, 5));
    EXPECT_TRUE(deferred->HasPixels());
    EXPECT_EQ(deferred->Pixels(), made->Pixels());
    EXPECT_EQ(copy.Pixels(), made->Pixels());
  }
  EXPECT_FALSE(SurfaceTexture::MakeDeferred("lava"));
  for (const bool draws : {false, true}) {
    Resources::Clear();
    Engine engine;
    auto device = std::make_unique<NullRenderDevice>(320, 240);
    device->SetKeepsDrawLists(draws);
    engine.AddModule<RenderSystem>(std::move(device));
    auto sand = RenderAssets::LoadTexture("surface:sand");
    ASSERT_TRUE(sand);
    EXPECT_EQ(sand->HasPixels(), draws);
    EXPECT_EQ(sand->Width(), 256);
  }
  Resources::Clear();
}

TEST(SurfaceTexture, MaterialsNameSurfacesByPathAndAnUnknownOneIsReported) {
  Resources::Clear();
  LogCapture capture;
  auto grass = RenderAssets::LoadTexture("surface:grass");
  ASSERT_TRUE(grass);
  EXPECT_EQ(grass->Width(), 256);
  EXPECT_EQ(RenderAssets::PathOf(grass.get()), "surface:grass");
  EXPECT_TRUE(capture.Errors().empty());
  auto missing = RenderAssets::LoadTexture("surface:lava");
  ASSERT_TRUE(missing) << "the loud stand-in";
  EXPECT_TRUE(capture.Contains("cannot make texture 'surface:lava'"));
}

}  // namespace
}  // namespace sk
