// Images drawn as shapes: the ellipse and ring masks, the nine-cell rounded rectangle with its
// corners kept round, fills cutting every shape, and the shapes as real OpenGL draws them.
#include <cmath>

#include "../render/RenderTestSupport.h"
#include "UITestSupport.h"
#include "engine/render/Image.h"

namespace sk {
namespace {

float Alpha(const Texture& texture, int x, int y) { return texture.GetPixel(x, y).w; }

// Mean alpha of a mask: the share of its square the shape covers.
float CoveredShare(const Texture& texture) {
  double sum = 0.0;
  for (int y = 0; y < texture.Height(); ++y)
    for (int x = 0; x < texture.Width(); ++x) sum += Alpha(texture, x, y);
  return static_cast<float>(sum / (texture.Width() * texture.Height()));
}

class UIImageShapeTest : public test::UITest {
 protected:
  UIImage* MakeImage(Vec4 box, ImageShape shape) {
    UIImage* image = Element("Image", box)->AddComponent<UIImage>();
    image->Shape = shape;
    return image;
  }
  std::vector<UIQuad> Quads(const Graphic* graphic) {
    std::vector<UIQuad> quads;
    graphic->Populate(graphic->GetGameObject().GetComponent<RectTransform>()->Placement(), quads);
    return quads;
  }
  static float Area(const std::vector<UIQuad>& quads) {
    float area = 0.0f;
    for (const UIQuad& q : quads) area += (q.Max.x - q.Min.x) * (q.Max.y - q.Min.y);
    return area;
  }
};

TEST_F(UIImageShapeTest, MasksCoverTheEllipseAndTheRingAndAreShared) {
  const float pi = 3.14159265f;
  struct Case {
    const char* Name;
    ImageShape Shape;
    float Thickness;
    float Share;        // of the square
    float CentreAlpha;  // at the middle of the mask
    float OnRingAlpha;  // halfway between the outline's edges, on the horizontal axis
  };
  const Case cases[] = {
      {"ellipse", ImageShape::Ellipse, 0.2f, pi / 4.0f, 1.0f, 1.0f},
      {"ring 0.2", ImageShape::Ring, 0.2f, pi / 4.0f * (1.0f - 0.8f * 0.8f), 0.0f, 1.0f},
      {"ring 0.5", ImageShape::Ring, 0.5f, pi / 4.0f * (1.0f - 0.5f * 0.5f), 0.0f, 1.0f},
      {"ring of full thickness is the disc", ImageShape::Ring, 1.0f, pi / 4.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    std::shared_ptr<Texture> mask = UIImage::ShapeMask(c.Shape, c.Thickness);
    ASSERT_TRUE(mask) << c.Name;
    ASSERT_EQ(mask->Width(), mask->Height()) << c.Name;
    const int size = mask->Width();
    EXPECT_NEAR(CoveredShare(*mask), c.Share, 0.004f) << c.Name;
    EXPECT_NEAR(Alpha(*mask, size / 2, size / 2), c.CentreAlpha, 0.01f) << c.Name;
    const float ringRadius = c.Shape == ImageShape::Ring ? 1.0f - c.Thickness * 0.5f : 0.5f;
    EXPECT_NEAR(Alpha(*mask, static_cast<int>(size * 0.5f * (1.0f + ringRadius)), size / 2), c.OnRingAlpha, 0.01f)
        << c.Name;
    // Corners of the square lie outside every shape; the edge midpoints on its outline.
    EXPECT_EQ(Alpha(*mask, 0, 0), 0.0f) << c.Name;
    EXPECT_EQ(Alpha(*mask, size - 1, size - 1), 0.0f) << c.Name;
    EXPECT_GT(Alpha(*mask, 0, size / 2), 0.5f) << c.Name;
  }
  EXPECT_EQ(UIImage::ShapeMask(ImageShape::Ring, 0.2f), UIImage::ShapeMask(ImageShape::Ring, 0.2f));
  EXPECT_NE(UIImage::ShapeMask(ImageShape::Ring, 0.2f), UIImage::ShapeMask(ImageShape::Ring, 0.3f));
  // The ellipse ignores the ring's thickness.
  EXPECT_EQ(UIImage::ShapeMask(ImageShape::Ellipse, 0.2f), UIImage::ShapeMask(ImageShape::Ellipse, 0.7f));
  EXPECT_EQ(UIImage::ShapeMask(ImageShape::Rectangle, 0.2f), nullptr);
}

TEST_F(UIImageShapeTest, ShapesDrawWithTheirMaskAndASpriteWins) {
  UIImage* image = MakeImage(Vec4(100, 100, 200, 200), ImageShape::Ring);
  image->RingThickness = 0.25f;
  std::vector<UIQuad> quads = Quads(image);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].QuadTexture, UIImage::ShapeMask(ImageShape::Ring, 0.25f).get());
  EXPECT_EQ(quads[0].UvMin, Vec2(0.0f));
  EXPECT_EQ(quads[0].UvMax, Vec2(1.0f));

  // A radial fill of a ring is an arc: every strip samples the ring's mask where it lies.
  image->FillMethod = FillMethod::Radial360;
  image->FillAmount = 0.75f;
  quads = Quads(image);
  ASSERT_GT(quads.size(), 10u);
  for (const UIQuad& q : quads) {
    EXPECT_EQ(q.QuadTexture, UIImage::ShapeMask(ImageShape::Ring, 0.25f).get());
    EXPECT_NEAR(q.UvMin.x, (q.Min.x - 100.0f) / 200.0f, 1e-4f);
    EXPECT_NEAR(q.UvMax.y, 1.0f - (q.Min.y - 100.0f) / 200.0f, 1e-4f);
  }
  EXPECT_NEAR(Area(quads), 0.75f * 200.0f * 200.0f, 0.01f * 200.0f * 200.0f);

  auto sprite = std::make_shared<Texture>(Texture::SolidColor(Color(1.0f, 0.0f, 0.0f, 1.0f)));
  image->Sprite = AssetRef<Texture>(sprite);
  image->FillMethod = FillMethod::None;
  quads = Quads(image);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].QuadTexture, sprite.get());
  image->Shape = ImageShape::RoundedRectangle;
  EXPECT_EQ(Quads(image).size(), 1u) << "a sprite is drawn whole, not in nine cells";
}

TEST_F(UIImageShapeTest, RoundedRectanglesKeepRoundCornersOfTheirRadius) {
  const Texture* mask = UIImage::ShapeMask(ImageShape::Ellipse, 1.0f).get();
  struct Case {
    const char* Name;
    Vec4 Box;
    float Radius;
    float Corner;  // the radius drawn
    size_t Cells;
  };
  const Case cases[] = {
      {"wide bar", Vec4(100, 100, 300, 60), 12.0f, 12.0f, 9},
      {"radius beyond half the short side", Vec4(100, 100, 300, 60), 50.0f, 30.0f, 6},
      {"circle from a square", Vec4(100, 100, 80, 80), 40.0f, 40.0f, 4},
  };
  for (const Case& c : cases) {
    UIImage* image = MakeImage(c.Box, ImageShape::RoundedRectangle);
    image->CornerRadius = c.Radius;
    std::vector<UIQuad> quads = Quads(image);
    ASSERT_EQ(quads.size(), c.Cells) << c.Name;
    EXPECT_NEAR(Area(quads), c.Box.z * c.Box.w, 0.01f) << c.Name;
    int corners = 0;
    for (const UIQuad& q : quads) {
      EXPECT_EQ(q.QuadTexture, mask) << c.Name;
      const Vec2 size = q.Max - q.Min;
      // Corners map both ways onto the mask; edges and the middle hold one coordinate or both.
      const bool cornerCell = q.UvMin.x != q.UvMax.x && q.UvMin.y != q.UvMax.y;
      if (cornerCell) {
        // A quarter of the mask over a square of the radius: the corner stays circular.
        ++corners;
        EXPECT_NEAR(size.x, c.Corner, 1e-3f) << c.Name;
        EXPECT_NEAR(size.y, c.Corner, 1e-3f) << c.Name;
        EXPECT_NEAR(std::abs(q.UvMax.x - q.UvMin.x), 0.5f, 1e-6f) << c.Name;
        EXPECT_NEAR(std::abs(q.UvMax.y - q.UvMin.y), 0.5f, 1e-6f) << c.Name;
      } else {
        // Edges and the middle sample the mask's middle row or column: straight and solid.
        EXPECT_TRUE((q.UvMin.x == 0.5f && q.UvMax.x == 0.5f) || (q.UvMin.y == 0.5f && q.UvMax.y == 0.5f)) << c.Name;
      }
    }
    EXPECT_EQ(corners, 4) << c.Name;
    GameObject::DestroyImmediate(image);
  }
}

TEST_F(UIImageShapeTest, FillsCutRoundedRectanglesAcrossTheirCells) {
  // A 200×40 bar with 20-unit ends (a capsule), filled 30 % from the left: the cut at x = 60
  // lies in the middle cells; at 5 % it lies inside the left corners.
  UIImage* image = MakeImage(Vec4(0, 0, 200, 40), ImageShape::RoundedRectangle);
  image->CornerRadius = 20.0f;
  image->FillMethod = FillMethod::Horizontal;
  struct Case {
    float Amount;
    float CutU;  // the texture coordinate the pieces at the cut end on
  };
  for (const Case& c : {Case{0.3f, 0.5f}, Case{0.05f, 0.25f}}) {
    image->FillAmount = c.Amount;
    std::vector<UIQuad> quads = Quads(image);
    ASSERT_FALSE(quads.empty());
    EXPECT_NEAR(Area(quads), c.Amount * 200.0f * 40.0f, 0.01f) << c.Amount;
    float right = 0.0f;
    for (const UIQuad& q : quads) right = std::max(right, q.Max.x);
    EXPECT_NEAR(right, 200.0f * c.Amount, 1e-3f) << c.Amount;
    for (const UIQuad& q : quads) {
      if (q.Max.x == right) {
        EXPECT_NEAR(q.UvMax.x, c.CutU, 1e-4f) << c.Amount;
      }
    }
  }
}

// The shapes drawn by OpenGL offscreen: what the player sees.
class UIImageShapeGLTest : public test::GLDeviceTest {
 protected:
  static constexpr int Width = 400;
  static constexpr int Height = 200;
};

TEST_F(UIImageShapeGLTest, RingsDiscsAndRoundedCornersShowOnTheScreen) {
  OpenDevice(Width, Height);
  Engine engine;
  engine.AddModule<RenderSystem>(std::move(device));
  GameObject* canvasObject = GameObject::Create("Canvas");
  Canvas* canvas = canvasObject->AddComponent<Canvas>();
  canvas->ReferenceResolution = Vec2(Width, Height);
  auto place = [&](const char* name, Vec4 box, ImageShape shape) {
    GameObject* object = GameObject::Create(name, &canvasObject->GetTransform());
    auto* rect = object->AddComponent<RectTransform>();
    rect->AnchorMin = rect->AnchorMax = Vec2(0.0f, 1.0f);
    rect->Pivot = Vec2(0.0f, 1.0f);
    rect->AnchoredPosition = Vec2(box.x, -box.y);
    rect->SizeDelta = Vec2(box.z, box.w);
    auto* image = object->AddComponent<UIImage>();
    image->Shape = shape;
    image->Color = Color(1.0f);
    return image;
  };
  // A ring at (20, 20) 160 across, an arc of it turned a quarter, and a rounded box.
  place("Ring", Vec4(20, 20, 160, 160), ImageShape::Ring)->RingThickness = 0.2f;
  place("Box", Vec4(220, 40, 160, 120), ImageShape::RoundedRectangle)->CornerRadius = 40.0f;
  engine.Frame(1.0 / 60.0);
  Image pixels;
  ASSERT_TRUE(engine.GetModule<RenderSystem>()->Device().ReadPixels(pixels));
  auto luma = [&](int x, int y) { return pixels.GetPixel(x, y).x; };
  // Ring: centre (100, 100), outline between radii 64 and 80.
  EXPECT_LT(luma(100, 100), 0.05f) << "the ring is hollow";
  EXPECT_GT(luma(100 + 72, 100), 0.95f);
  EXPECT_GT(luma(100, 100 - 72), 0.95f);
  EXPECT_GT(luma(100 + 51, 100 + 51), 0.95f) << "round on the diagonal";
  EXPECT_LT(luma(100 + 62, 100 + 62), 0.05f) << "the bounding square's corner is empty";
  EXPECT_LT(luma(100 + 40, 100), 0.05f);
  // Rounded box: solid middle and edges, corners cut along a circle of radius 40.
  EXPECT_GT(luma(300, 100), 0.95f);
  EXPECT_GT(luma(222, 100), 0.95f);
  EXPECT_GT(luma(300, 42), 0.95f);
  EXPECT_LT(luma(224, 44), 0.05f) << "the corner is cut";
  EXPECT_GT(luma(260 - 26, 80 - 26), 0.95f) << "inside the corner's circle";
  EXPECT_LT(luma(260 - 31, 80 - 31), 0.05f) << "outside the corner's circle";
}

}  // namespace
}  // namespace sk
