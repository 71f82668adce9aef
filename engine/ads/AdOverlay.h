#pragma once
// The full-screen advert on screen: a panel with a title, a line about the advert, a
// countdown and a close button, laid out in the 1920x1080 reference space (y down).
//
// The overlay holds state only; the network opens it, feeds it the seconds left and hides
// it, and the UI forwards pointer clicks (already converted to reference coordinates) to
// Click. An interstitial's close button works once its countdown has run out; a rewarded
// video's close button always works, and closing before the end skips the reward.
#include <string>

#include "engine/ads/AdDrawList.h"
#include "engine/ads/AdKind.h"
#include "engine/core/Event.h"
#include "engine/core/Types.h"

namespace sk {

class AdOverlay {
 public:
  static constexpr float ReferenceWidth = 1920.0f;
  static constexpr float ReferenceHeight = 1080.0f;

  void Open(AdKind kind, std::string title, std::string detail, double seconds);
  // Seconds of the countdown still to run (interstitial: until it can be closed; rewarded
  // video: until the reward).
  void SetSecondsLeft(double seconds);
  void Hide();

  bool Visible() const { return visible_; }
  AdKind Kind() const { return kind_; }
  const std::string& Title() const { return title_; }
  const std::string& Detail() const { return detail_; }
  double SecondsLeft() const { return secondsLeft_; }
  // The whole seconds the countdown shows (3.2 s left shows 4).
  int CountdownSeconds() const;
  std::string CountdownText() const;
  bool CloseEnabled() const;
  // x, y, width, height in reference pixels.
  static Vec4 CloseButtonRect();

  // A click at a reference-space point. While visible the advert takes every click and this
  // returns true; a click on the enabled close button raises OnCloseClicked, one elsewhere
  // on the panel OnPanelClicked. Hidden, it returns false and raises nothing.
  bool Click(float x, float y);
  Event<> OnCloseClicked;
  Event<> OnPanelClicked;

  // Empty while hidden.
  AdDrawList DrawList() const;

 private:
  bool visible_ = false;
  AdKind kind_ = AdKind::Interstitial;
  std::string title_;
  std::string detail_;
  double secondsLeft_ = 0.0;
};

}  // namespace sk
