/*
 * Checks the advert overlay by itself, without an engine or a network: what its draw list holds,
 * how the countdown is worded and where clicks go. No frames run here; a test opens the overlay,
 * sets the seconds left by hand where time matters and reads the result back. The kind of advert
 * decides both the wording and whether closing is locked during the countdown.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ads/AdOverlay.h"

namespace sk {

TEST(AdOverlayTest, DrawsNothingWhileHidden) {
  AdOverlay overlay;
  EXPECT_TRUE(overlay.DrawList().Empty());
  overlay.Open(AdKind::Interstitial, "Advert", "Ad unit x", 3.0);
  overlay.Hide();
  EXPECT_TRUE(overlay.DrawList().Empty());
  EXPECT_FALSE(overlay.Click(10.0f, 10.0f));
}

TEST(AdOverlayTest, DrawsAFullScreenPanelWithTitleCountdownAndCloseButton) {
  AdOverlay overlay;
  // 2.2 s left is shown rounded up, hence the "Close in 3 s" expected below.
  overlay.Open(AdKind::Interstitial, "Test advert", "Ad unit x", 2.2);
  AdDrawList list = overlay.DrawList();
  EXPECT_EQ(list.ReferenceSize, Vec2(1920.0f, 1080.0f));
  ASSERT_GE(list.Boxes.size(), 2u);
  EXPECT_EQ(list.Boxes.front().Rect, Vec4(0.0f, 0.0f, 1920.0f, 1080.0f)) << "the advert covers the screen";
  // A rectangle holds its left and top in x and y and its width and height in z and w. The
  // button's box is found by comparing with this one exactly.
  const Vec4 close = AdOverlay::CloseButtonRect();
  auto closeBox =
      std::find_if(list.Boxes.begin(), list.Boxes.end(), [&](const auto& box) { return box.Rect == close; });
  ASSERT_NE(closeBox, list.Boxes.end());
  // Copied, not referenced: assigning the second draw list to list below invalidates closeBox and
  // what it points to.
  const Color locked = closeBox->Fill;

  auto hasText = [](const AdDrawList& l, const std::string& text) {
    return std::any_of(l.Texts.begin(), l.Texts.end(), [&](const auto& t) { return t.Value == text; });
  };
  EXPECT_TRUE(hasText(list, "Test advert"));
  EXPECT_TRUE(hasText(list, "Ad unit x"));
  EXPECT_TRUE(hasText(list, "Close in 3 s"));

  overlay.SetSecondsLeft(0.0);
  list = overlay.DrawList();
  EXPECT_TRUE(hasText(list, "You can close this advert"));
  closeBox = std::find_if(list.Boxes.begin(), list.Boxes.end(), [&](const auto& box) { return box.Rect == close; });
  ASSERT_NE(closeBox, list.Boxes.end());
  EXPECT_NE(closeBox->Fill, locked) << "an enabled close button looks different";

  // Everything lies on the reference screen.
  for (const auto& box : list.Boxes) {
    EXPECT_GE(box.Rect.x, 0.0f);
    EXPECT_GE(box.Rect.y, 0.0f);
    EXPECT_LE(box.Rect.x + box.Rect.z, 1920.0f);
    EXPECT_LE(box.Rect.y + box.Rect.w, 1080.0f);
  }
}

// One countdown state: the kind and the seconds left go in, the other three fields are what the
// overlay must answer.
struct CountdownCase {
  AdKind Kind;
  double SecondsLeft;
  int Shown;
  const char* Text;
  bool CloseEnabled;
};

class AdOverlayCountdownTest : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(AdOverlayCountdownTest, ShowsWholeSecondsRoundedUp) {
  const CountdownCase& c = GetParam();
  AdOverlay overlay;
  overlay.Open(c.Kind, "t", "d", 10.0);
  // Replaces the 10 s given to Open, so the expected values depend on this number alone.
  overlay.SetSecondsLeft(c.SecondsLeft);
  EXPECT_EQ(overlay.CountdownSeconds(), c.Shown);
  EXPECT_EQ(overlay.CountdownText(), c.Text);
  EXPECT_EQ(overlay.CloseEnabled(), c.CloseEnabled);
}

// Rounding up keeps an interstitial at 1, and locked, with 0.01 s to go; it reaches 0 just when
// closing unlocks. Time below zero counts as zero. A rewarded video can be closed with 14.5 s
// left, at the cost of its reward.
INSTANTIATE_TEST_SUITE_P(Cases, AdOverlayCountdownTest,
                         ::testing::Values(CountdownCase{AdKind::Interstitial, 5.0, 5, "Close in 5 s", false},
                                           CountdownCase{AdKind::Interstitial, 0.01, 1, "Close in 1 s", false},
                                           CountdownCase{AdKind::Interstitial, -2.0, 0, "You can close this advert",
                                                         true},
                                           CountdownCase{AdKind::RewardedVideo, 14.5, 15, "Reward in 15 s", true},
                                           CountdownCase{AdKind::RewardedVideo, 0.0, 0, "Reward earned", true}));

TEST(AdOverlayTest, ClicksReachTheCloseButtonOnlyInsideItAndOnlyWhenEnabled) {
  AdOverlay overlay;
  int closes = 0, panels = 0;
  overlay.OnCloseClicked.Add([&] { ++closes; });
  overlay.OnPanelClicked.Add([&] { ++panels; });
  overlay.Open(AdKind::Interstitial, "t", "d", 1.0);
  const Vec4 close = AdOverlay::CloseButtonRect();
  const float cx = close.x + close.z * 0.5f, cy = close.y + close.w * 0.5f;
  // The locked button still takes the click, so it does not fall through to the game, but neither
  // event fires: panels is 1 after the later click beside the button, not 2.
  EXPECT_TRUE(overlay.Click(cx, cy));
  EXPECT_EQ(closes, 0);
  overlay.SetSecondsLeft(0.0);
  EXPECT_TRUE(overlay.Click(close.x - 1.0f, cy));  // just left of the button
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(panels, 1);
  EXPECT_TRUE(overlay.Click(close.x, close.y));  // its corner belongs to it
  EXPECT_EQ(closes, 1);
}

}  // namespace sk
