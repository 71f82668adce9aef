/*
 * Keeps the state of one full-screen advert and derives from it both the draw list and the answer
 * to a click. It has no clock: the countdown moves only when Open or SetSecondsLeft is given a new
 * value. Click and DrawList both ask CloseEnabled and CloseButtonRect, so the button's look, place
 * and behaviour agree.
 */
#include "engine/ads/AdOverlay.h"

#include <fmt/format.h>

#include <cmath>

namespace sk {

namespace {

constexpr float CloseSize = 112.0f;
constexpr float CloseMargin = 48.0f;
const Color Backdrop{0.02f, 0.02f, 0.03f, 1.0f};
const Color Card{0.13f, 0.15f, 0.2f, 1.0f};
const Color CloseOn{0.92f, 0.92f, 0.92f, 1.0f};
const Color CloseOff{0.35f, 0.35f, 0.38f, 1.0f};
const Color Ink{1.0f, 1.0f, 1.0f, 1.0f};
const Color DarkInk{0.05f, 0.05f, 0.05f, 1.0f};
const Color Muted{0.7f, 0.72f, 0.78f, 1.0f};

// The rectangle is x, y, width, height, so z and w are extents; points on the edges count as
// inside.
bool Inside(const Vec4& rect, float x, float y) {
  return x >= rect.x && x <= rect.x + rect.z && y >= rect.y && y <= rect.y + rect.w;
}

}  // namespace

void AdOverlay::Open(AdKind kind, std::string title, std::string detail, double seconds) {
  visible_ = true;
  kind_ = kind;
  title_ = std::move(title);
  detail_ = std::move(detail);
  SetSecondsLeft(seconds);
}

void AdOverlay::SetSecondsLeft(double seconds) { secondsLeft_ = std::isnan(seconds) || seconds < 0.0 ? 0.0 : seconds; }

// Only the flag changes; the texts and the seconds left stay readable until the next Open.
void AdOverlay::Hide() { visible_ = false; }

// Rounding up means 0 appears only when no time is left, the moment an interstitial's close button
// starts to work; 0.2 s still shows 1.
int AdOverlay::CountdownSeconds() const { return static_cast<int>(std::ceil(secondsLeft_)); }

std::string AdOverlay::CountdownText() const {
  const int left = CountdownSeconds();
  if (kind_ == AdKind::RewardedVideo) return left > 0 ? fmt::format("Reward in {0} s", left) : "Reward earned";
  return left > 0 ? fmt::format("Close in {0} s", left) : "You can close this advert";
}

bool AdOverlay::CloseEnabled() const { return visible_ && (kind_ == AdKind::RewardedVideo || secondsLeft_ <= 0.0); }

// Spans x 1760 to 1872 (1920 - 48 - 112 = 1760) and y 48 to 160.
Vec4 AdOverlay::CloseButtonRect() {
  return {ReferenceWidth - CloseMargin - CloseSize, CloseMargin, CloseSize, CloseSize};
}

bool AdOverlay::Click(float x, float y) {
  if (!visible_) return false;
  if (Inside(CloseButtonRect(), x, y)) {
    // A click on the disabled button is swallowed: it raises nothing, not even OnPanelClicked, and
    // Click still returns true.
    if (CloseEnabled()) OnCloseClicked.Invoke();
  } else {
    OnPanelClicked.Invoke();
  }
  return true;
}

AdDrawList AdOverlay::DrawList() const {
  AdDrawList list;
  if (!visible_) return list;
  const Vec4 close = CloseButtonRect();
  list.Boxes.push_back({{0.0f, 0.0f, ReferenceWidth, ReferenceHeight}, Backdrop});
  // Covers x 240 to 1680 and y 160 to 920, which leaves the close button outside the card.
  list.Boxes.push_back({{240.0f, 160.0f, ReferenceWidth - 480.0f, ReferenceHeight - 320.0f}, Card});
  list.Boxes.push_back({close, CloseEnabled() ? CloseOn : CloseOff});
  const float middle = ReferenceWidth * 0.5f;
  list.Texts.push_back({title_, {middle, 360.0f}, 96.0f, Ink});
  list.Texts.push_back({detail_, {middle, 500.0f}, 40.0f, Muted});
  list.Texts.push_back({CountdownText(), {middle, 760.0f}, 56.0f, Ink});
  list.Texts.push_back({"X", {close.x + close.z * 0.5f, close.y + close.w * 0.5f}, 64.0f, DarkInk});
  return list;
}

}  // namespace sk
