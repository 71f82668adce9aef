// What the interface draws: filled images, text lines, tints by state, and the canvas's quads
// reaching the render device after the cameras.
#include <cmath>

#include "UITestSupport.h"
#include "engine/render/Camera.h"

namespace sk {
namespace {

// Area (pixels²) of the unrotated quads, and of the part of them left of a vertical line.
struct Coverage {
  float Area = 0.0f;
  float LeftOf = 0.0f;
  // The part above a horizontal line, which on the screen means smaller y.
  float TopOf = 0.0f;
};
// Overlapping quads count twice, so an area that matches the expected share also speaks against
// strips covering each other. Rotated quads fail the check, because width times height and the
// splits below hold only for upright ones.
Coverage Measure(const std::vector<UIQuad>& quads, float splitX, float splitY) {
  Coverage c;
  for (const UIQuad& q : quads) {
    EXPECT_EQ(q.Rotation, 0.0f);
    float w = q.Max.x - q.Min.x, h = q.Max.y - q.Min.y;
    c.Area += w * h;
    // The clamp gives the width left of the split: a quad from x = 190 to 220 split at 200 adds 10
    // of its 30 pixels, one wholly to the right adds 0 and one wholly to the left its full width.
    c.LeftOf += std::clamp(splitX - q.Min.x, 0.0f, w) * h;
    c.TopOf += std::clamp(splitY - q.Min.y, 0.0f, h) * w;
  }
  return c;
}

class UIGraphicsTest : public test::UITest {
 protected:
  UIImage* MakeImage(Vec4 box) { return Element("Image", box)->AddComponent<UIImage>(); }
  // Asks the graphic for its quads directly, with no frame or render device involved. The
  // graphic's object must have a RectTransform, since the lookup is dereferenced unchecked.
  std::vector<UIQuad> Quads(const Graphic* graphic) {
    std::vector<UIQuad> quads;
    graphic->Populate(graphic->GetGameObject().GetComponent<RectTransform>()->Placement(), quads);
    return quads;
  }
};

TEST_F(UIGraphicsTest, FillsCoverTheirShareFromTheirOrigin) {
  // A 200×100 image at (100, 100): centre (200, 150).
  UIImage* image = MakeImage(Vec4(100, 100, 200, 100));
  const float full = 200.0f * 100.0f;
  struct Case {
    const char* Name;
    FillMethod Method;
    int Origin;
    bool Clockwise;
    float Amount;
    float Share;      // of the whole rectangle
    float LeftShare;  // of the covered area, left of the centre
    float TopShare;   // of the covered area, above the centre
  };
  // Origins count 0 left, 1 right for horizontal; 0 bottom, 1 top for vertical; and 0 bottom, 1
  // right, 2 top, 3 left for radial. Three quarters clockwise from the right leave out only the
  // top right quadrant, so two of the three covered quadrants are left of the centre and one is
  // above it. The eighth ends at the rectangle's corner, not at 45 degrees: that triangle is 100 ×
  // 50 / 2 = 2500 of 20000 pixels², or 0.125.
  const Case cases[] = {
      {"none", FillMethod::None, 0, true, 0.3f, 1.0f, 0.5f, 0.5f},
      {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.3f, 0.3f, 1.0f, 0.5f},
      {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.3f, 0.3f, 0.0f, 0.5f},
      {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.4f, 0.4f, 0.5f, 0.0f},
      {"vertical from the top", FillMethod::Vertical, 1, true, 0.4f, 0.4f, 0.5f, 1.0f},
      {"radial half from the bottom, clockwise", FillMethod::Radial360, 0, true, 0.5f, 0.5f, 1.0f, 0.5f},
      {"radial half from the bottom, counter-clockwise", FillMethod::Radial360, 0, false, 0.5f, 0.5f, 0.0f, 0.5f},
      {"radial quarter from the top, clockwise", FillMethod::Radial360, 2, true, 0.25f, 0.25f, 0.0f, 1.0f},
      {"radial quarter from the left, clockwise", FillMethod::Radial360, 3, true, 0.25f, 0.25f, 1.0f, 1.0f},
      {"radial three quarters from the right", FillMethod::Radial360, 1, true, 0.75f, 0.75f, 2.0f / 3.0f, 1.0f / 3.0f},
      {"radial eighth from the top", FillMethod::Radial360, 2, true, 0.125f, 0.125f, 0.0f, 1.0f},
      {"empty", FillMethod::Radial360, 0, true, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  // One image serves all the cases, so each sets all four fill fields and nothing carries over
  // from the case before.
  for (const Case& c : cases) {
    image->FillMethod = c.Method;
    image->FillOrigin = c.Origin;
    image->FillClockwise = c.Clockwise;
    image->FillAmount = c.Amount;
    Coverage coverage = Measure(Quads(image), 200.0f, 150.0f);
    // The tolerance leaves room for radial fills, whose slanted edges are approximated by upright
    // quads.
    EXPECT_NEAR(coverage.Area / full, c.Share, 0.01f) << c.Name;
    // The empty fill has no area, and dividing by it would give NaN.
    if (coverage.Area > 0.0f) {
      EXPECT_NEAR(coverage.LeftOf / coverage.Area, c.LeftShare, 0.01f) << c.Name;
      EXPECT_NEAR(coverage.TopOf / coverage.Area, c.TopShare, 0.01f) << c.Name;
    }
  }
}

TEST_F(UIGraphicsTest, RadialFillTexturesFollowTheScreen) {
  UIImage* image = MakeImage(Vec4(0, 0, 100, 100));
  image->FillMethod = FillMethod::Radial360;
  image->FillAmount = 0.3f;
  // The image starts at the screen's origin and is 100 pixels wide and high, so position / 100 is
  // the texture coordinate. Coordinates that restarted in each strip would repeat the picture
  // instead of cutting it.
  for (const UIQuad& q : Quads(image)) {
    // Texture coordinates run with the quad's position over the whole rectangle (v upward).
    EXPECT_NEAR(q.UvMin.x, q.Min.x / 100.0f, 1e-4f);
    EXPECT_NEAR(q.UvMax.x, q.Max.x / 100.0f, 1e-4f);
    // v runs against screen y, so the quad's top edge takes the larger v: a top at y = 20 gives
    // 0.8.
    EXPECT_NEAR(q.UvMax.y, 1.0f - q.Min.y / 100.0f, 1e-4f);
    EXPECT_NEAR(q.UvMin.y, 1.0f - q.Max.y / 100.0f, 1e-4f);
  }
}

TEST_F(UIGraphicsTest, TextWrapsAlignsAndStaysInItsRectangle) {
  GameObject* object = Element("Label", Vec4(100, 100, 400, 300));
  Text* text = object->AddComponent<Text>();
  text->FontSize = 40.0f;
  text->SetText("Skidline render test with a line long enough to wrap\nand a second");
  // The canvas scale is 1 on this screen, so the 400 units given here are also the label's width
  // in pixels.
  std::vector<std::string> lines = text->LayoutLines(400.0f);
  // The long sentence needs at least two lines, and the newline starts one more that must not be
  // joined to the wrapped text.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "and a second");
  for (const auto& line : lines) EXPECT_LE(text->UsedFont()->Measure(line, 40.0f).x, 400.0f) << line;

  struct Case {
    TextAnchor Alignment;
    float Left, Right, Top, Bottom;  // allowed extent of the glyphs, screen pixels
  };
  text->SetText("Speed");
  Vec2 size = text->PreferredSize(400.0f);
  // The label spans (100, 100) to (500, 400) with its centre at (300, 250). Each row places a
  // block of the preferred size against the corner or centre named by its alignment.
  const Case cases[] = {
      {TextAnchor::UpperLeft, 100, 100 + size.x + 1, 100, 100 + size.y},
      {TextAnchor::MiddleCenter, 300 - size.x / 2 - 1, 300 + size.x / 2 + 1, 250 - size.y / 2, 250 + size.y / 2},
      {TextAnchor::LowerRight, 500 - size.x - 1, 500, 400 - size.y, 400},
  };
  for (const Case& c : cases) {
    text->Alignment = c.Alignment;
    std::vector<UIQuad> quads = Quads(text);
    ASSERT_EQ(quads.size(), 5u) << "one quad per glyph";
    for (const UIQuad& q : quads) {
      EXPECT_GE(q.Min.x, c.Left - 0.5f);
      EXPECT_LE(q.Max.x, c.Right + 0.5f);
      EXPECT_GE(q.Min.y, c.Top - 0.5f);
      EXPECT_LE(q.Max.y, c.Bottom + 0.5f);
      EXPECT_NE(q.QuadTexture, nullptr);
    }
  }
  // Empty or transparent text draws nothing.
  text->Color.w = 0.0f;
  // The text is still "Speed", so zero alpha alone must leave the list empty.
  EXPECT_TRUE(Quads(text).empty());
}

TEST_F(UIGraphicsTest, ButtonsTintTheirGraphicByState) {
  Button* button = MakeButton("Button", Vec4(100, 100, 200, 100));
  UIImage* image = button->GetComponent<UIImage>();
  image->Color = Color(1.0f, 0.5f, 0.5f, 1.0f);
  button->PressedColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
  button->DisabledColor = Color(1.0f, 1.0f, 1.0f, 0.25f);
  // RefreshVisuals comes first so that the colour read back reflects the button's current state
  // without a frame being run.
  auto drawn = [&] {
    button->RefreshVisuals();
    return image->DrawnColor();
  };
  EXPECT_EQ(drawn(), Color(1.0f, 0.5f, 0.5f, 1.0f));
  events.PointerDown(0, CenterOf(button));
  EXPECT_EQ(button->CurrentState(), SelectionState::Pressed);
  // The state's colour multiplies the image's own, channel by channel: 1 × 0.5 and 0.5 × 0.5.
  EXPECT_EQ(drawn(), Color(0.5f, 0.25f, 0.25f, 1.0f));
  // The press is released before the button is disabled, so the next colour shows the disabled
  // tint alone: red, green and blue are back at full strength and only alpha drops to 0.25.
  events.PointerUp(0, CenterOf(button));
  button->Interactable = false;
  EXPECT_EQ(drawn(), Color(1.0f, 0.5f, 0.5f, 0.25f));
  EXPECT_EQ(image->Color, Color(1.0f, 0.5f, 0.5f, 1.0f)) << "the game's colour is left as it set it";
}

TEST_F(UIGraphicsTest, CanvasQuadsGoOverTheFrameInHierarchyOrder) {
  GameObject::Create("Eye")->AddComponent<Camera>();
  UIImage* back = MakeImage(Vec4(0, 0, 100, 100));
  back->Color = Color(1, 0, 0, 1);
  GameObject* label = Element("Label", Vec4(0, 0, 100, 100));
  label->AddComponent<Text>()->SetText("ab");
  UIImage* hidden = MakeImage(Vec4(0, 0, 100, 100));
  hidden->GetGameObject().SetActive(false);
  engine.Frame(1.0 / 60.0);
  // The inactive image adds nothing. The same 3 is expected after the next frame, so the count
  // covers a single frame and is not a running total.
  EXPECT_EQ(render.Device().Stats().UIQuads, 3) << "the image and two glyphs";

  // Without any camera the interface is still drawn.
  Camera::Main()->SetEnabled(false);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(render.Device().Stats().UIQuads, 3);
  canvas->SetEnabled(false);
  engine.Frame(1.0 / 60.0);
  // Disabling the canvas removes the quads of everything beneath it, though the elements
  // themselves stay active.
  EXPECT_EQ(render.Device().Stats().UIQuads, 0);
}

TEST_F(UIGraphicsTest, WorldSpaceCanvasesFollowTheMainCamera) {
  GameObject* eye = GameObject::Create("Eye");
  eye->Tag = "MainCamera";
  Camera* camera = eye->AddComponent<Camera>();
  GameObject* sign = GameObject::Create("Sign");
  sign->GetTransform().SetPosition(Vec3(0, 0, 10));
  sign->GetTransform().SetLocalScale(Vec3(0.01f));  // 1 unit = 1 cm
  auto* signCanvas = sign->AddComponent<Canvas>();
  signCanvas->RenderMode = CanvasRenderMode::WorldSpace;
  sign->AddComponent<RectTransform>()->SizeDelta = Vec2(200, 100);         // 2 m × 1 m
  GameObject* panel = GameObject::Create("Panel", &sign->GetTransform());  // fills the sign
  panel->AddComponent<UIImage>();
  Vec4 rect = RectTransform::PlacementOf(*panel).ScreenBounds();
  // Straight ahead, in the middle of the 1920×1080 screen.
  EXPECT_NEAR(rect.x + rect.z * 0.5f, 960.0f, 0.5f);
  EXPECT_NEAR(rect.y + rect.w * 0.5f, 540.0f, 0.5f);
  // The sign is 200 × 0.01 = 2 wide and 100 × 0.01 = 1 high around (0, 0, 10), which puts its top
  // right corner at (1, 0.5, 10). The camera's own projection of that point must agree with the
  // right and top edges of the panel.
  Vec3 corner = camera->WorldToScreenPoint(Vec3(1, 0.5f, 10));
  EXPECT_NEAR(rect.x + rect.z, corner.x, 1.0f);
  EXPECT_NEAR(rect.y, corner.y, 1.0f);
  // The fixture's screen-space canvas has no elements here, so a hit can come only from the panel
  // on the sign.
  EXPECT_TRUE(events.IsPointerOverUI(Vec2(960, 540)));
  // Behind the camera it is not on the screen.
  sign->GetTransform().SetPosition(Vec3(0, 0, -10));
  // A point straight behind the camera would project onto the same centre pixel if its depth were
  // ignored, so this tells the two apart.
  EXPECT_FALSE(events.IsPointerOverUI(Vec2(960, 540)));
}

}  // namespace
}  // namespace sk
