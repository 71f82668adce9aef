// Layout of UI rectangles: anchors, pivots and positions at the reference resolution and
// scaled to other screens, nesting, turning, and the canvas scale.
#include <cmath>

#include "UITestSupport.h"

namespace sk {
namespace {

// Places rectangles on the fixture's canvas and compares where they land on the screen with
// positions worked out by hand. Place turns a row of LayoutCases into a live element, and
// ExpectRect compares the screen rectangle it reports. Inputs are in canvas units with y up, while
// expected rectangles are in pixels with y down, so vertical offsets change sign between the two.
// Rectangles are read again after the screen, canvas or transforms change, with no frame run in
// between, so the layout has to follow from the current values.
struct LayoutCase {
  const char* Name;
  Vec2 AnchorMin, AnchorMax, Pivot, Position, SizeDelta;
  Vec4 Expected;  // screen pixels at 1920×1080: left, top, width, height
};

// The size is the anchor span plus SizeDelta, and the pivot lands at its anchor point plus
// Position. In the centred row the pivot is at (960 + 100, 540 + 50) = (1060, 590) from the
// bottom-left, so the left edge is 1060 - 100 = 960 and the top edge 1080 - (590 + 50) = 440.
const LayoutCase LayoutCases[] = {
    {"pinned top-left", {0, 1}, {0, 1}, {0, 1}, {40, -30}, {900, 80}, {40, 30, 900, 80}},
    {"centred, moved up-right", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {200, 100}, {960, 440, 200, 100}},
    {"pinned bottom-right", {1, 0}, {1, 0}, {1, 0}, {-60, 60}, {520, 60}, {1340, 960, 520, 60}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {50, 100, 1820, 880}},
    {"stretched along the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {0, 150}, {0, 910, 1920, 150}},
    {"right half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {960, 0, 960, 1080}},
};

class RectLayoutTest : public test::UITest {
 protected:
  RectTransform* Place(const LayoutCase& c) {
    GameObject* object = GameObject::Create(c.Name, &canvasObject->GetTransform());
    auto* rect = object->AddComponent<RectTransform>();
    rect->AnchorMin = c.AnchorMin;
    rect->AnchorMax = c.AnchorMax;
    rect->Pivot = c.Pivot;
    rect->AnchoredPosition = c.Position;
    rect->SizeDelta = c.SizeDelta;
    return rect;
  }
  static void ExpectRect(Vec4 actual, Vec4 expected, const char* name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-2f) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-2f) << name;
    EXPECT_NEAR(actual.w, expected.w, 1e-2f) << name;
  }
};

TEST_F(RectLayoutTest, AnchorsGiveTheRectAtTheReferenceResolutionAndScaledOnA720pScreen) {
  std::vector<RectTransform*> rects;
  for (const LayoutCase& c : LayoutCases) rects.push_back(Place(c));
  for (size_t i = 0; i < rects.size(); ++i)
    ExpectRect(rects[i]->ScreenRect(), LayoutCases[i].Expected, LayoutCases[i].Name);

  // The same layout on a 1280×720 screen: everything two thirds the size and position.
  Device().Resize(1280, 720);
  for (size_t i = 0; i < rects.size(); ++i)
    ExpectRect(rects[i]->ScreenRect(), LayoutCases[i].Expected * (2.0f / 3.0f), LayoutCases[i].Name);
  // In canvas units nothing moved.
  EXPECT_NEAR(rects[0]->Size().x, 900.0f, 1e-3f);
  EXPECT_NEAR(rects[3]->Size().y, 880.0f, 1e-3f);
  // The canvas's own rectangle still reports the reference width, although the screen is now 1280
  // pixels wide.
  EXPECT_NEAR(canvasObject->AddComponent<RectTransform>()->Size().x, 1920.0f, 1e-3f);
}

TEST_F(RectLayoutTest, TheCanvasTradesWidthAgainstHeightOnOtherAspects) {
  struct Case {
    float Match;
    // (2400 / 1920)^(1 - Match) × (1080 / 1080)^Match, so 0.5 gives about 1.118.
    float Scale;
  };
  // A 2400×1080 phone: by width 1.25, by height 1, halfway the geometric mean.
  const Case cases[] = {{0.0f, 1.25f}, {1.0f, 1.0f}, {0.5f, std::sqrt(1.25f)}};
  Device().Resize(2400, 1080);
  RectTransform* rect = Place(LayoutCases[1]);
  for (const Case& c : cases) {
    canvas->MatchWidthOrHeight = c.Match;
    EXPECT_NEAR(canvas->ScaleFor(Vec2(2400, 1080)), c.Scale, 1e-5f);
    Vec4 r = rect->ScreenRect();
    EXPECT_NEAR(r.z, 200.0f * c.Scale, 1e-3f);
    EXPECT_NEAR(r.x + r.z * 0.5f, 1200.0f + 100.0f * c.Scale, 1e-3f) << "centre of the screen plus the offset";
  }
  canvas->ScaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas->ScaleFactor = 2.0f;
  // MatchWidthOrHeight is still 0.5 from the loop, so 200 × 2 = 400 shows that only ScaleFactor
  // counts in this mode.
  EXPECT_NEAR(rect->ScreenRect().z, 400.0f, 1e-3f);
}

TEST_F(RectLayoutTest, ChildrenFollowTheirParentsTurnAndScale) {
  GameObject* dial = Element("Dial", Vec4(800, 400, 200, 200));
  GameObject* needle = GameObject::Create("Needle", &dial->GetTransform());
  auto* rect = needle->AddComponent<RectTransform>();
  rect->AnchorMin = rect->AnchorMax = Vec2(0.5f);
  rect->Pivot = Vec2(0.5f, 0.0f);  // turns about its foot at the dial's centre
  rect->SizeDelta = Vec2(10, 80);
  // The dial's centre is (900, 500). The foot sits there, so the needle spans 895 to 905 across
  // and rises 80 pixels to 420.
  ExpectRect(rect->ScreenRect(), Vec4(895, 420, 10, 80), "upright");
  // A quarter turn counter-clockwise points the needle left.
  needle->GetTransform().SetLocalEulerAngles(Vec3(0, 0, 90));
  // The result is the upright box around the turned needle, so width and height swap while the
  // foot stays at (900, 500).
  ExpectRect(rect->ScreenRect(), Vec4(820, 495, 80, 10), "turned");
  // Screen y runs down, so a counter-clockwise turn of +90 reads as -90.
  EXPECT_NEAR(rect->Placement().ScreenAngle(), -90.0f, 1e-3f);
  // The parent's scale applies to the child.
  dial->GetTransform().SetLocalScale(Vec3(2, 2, 1));
  // Only the size is compared: the dial's pivot is its top-left corner, so scaling also moves its
  // centre and the needle with it.
  Vec4 scaled = rect->ScreenRect();
  EXPECT_NEAR(scaled.z, 160.0f, 1e-3f);
  EXPECT_NEAR(scaled.w, 20.0f, 1e-3f);
  EXPECT_TRUE(rect->ContainsScreenPoint(Vec2(scaled.x + 5, scaled.y + 10)));
}

TEST_F(RectLayoutTest, LocalPositionMovesTheAnchoredPosition) {
  GameObject* map = Element("Map", Vec4(100, 100, 400, 400));
  GameObject* icon = GameObject::Create("Icon", &map->GetTransform());
  auto* rect = icon->AddComponent<RectTransform>();
  rect->SizeDelta = Vec2(20, 20);
  // Anchors at the map's centre; the map's pivot is its top-left corner.
  EXPECT_EQ(rect->LocalPosition(), Vec2(200, -200));
  rect->SetLocalPosition(Vec2(200 + 9.9f, -200 + 17.4f));
  EXPECT_NEAR(rect->AnchoredPosition.x, 9.9f, 1e-4f);
  EXPECT_NEAR(rect->AnchoredPosition.y, 17.4f, 1e-4f);
  // The map's centre is at (300, 300) on the screen, and moving up by 17.4 lowers the screen y.
  EXPECT_NEAR(rect->ScreenCenter().x, 300 + 9.9f, 1e-3f);
  EXPECT_NEAR(rect->ScreenCenter().y, 300 - 17.4f, 1e-3f);
  rect->SetAnchoredPosition3D(Vec3(1, 2, 3));
  EXPECT_EQ(rect->AnchoredPosition3D(), Vec3(1, 2, 3));
}

TEST_F(RectLayoutTest, ObjectsOutsideAnyCanvasHaveNoPlacement) {
  GameObject* loose = GameObject::Create("Loose");
  auto* rect = loose->AddComponent<RectTransform>();
  EXPECT_FALSE(rect->Placement().Valid);
  EXPECT_FALSE(rect->ContainsScreenPoint(Vec2(0, 0)));
}

}  // namespace
}  // namespace sk
