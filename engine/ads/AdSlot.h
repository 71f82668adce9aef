#pragma once
// One advert object of the game as the network tracks it: what it is, where it is in its
// life, and the events its notifications are raised on. InterstitialAd and RewardedVideo are
// the game's handles to a slot; the network keeps the slot alive while it raises one of its
// events, so a handler may delete the handle it was called through.
#include <cstdint>
#include <string>

#include "engine/ads/AdKind.h"
#include "engine/ads/AdRequest.h"
#include "engine/core/Event.h"

namespace sk {

class AdNetwork;

enum class AdState {
  Empty,      // nothing loaded (new, failed, or shown and closed)
  Loading,    // a load is under way
  Loaded,     // ready to show
  Showing,    // on screen
  Destroyed,  // its handle was destroyed: it loads, shows and reports nothing any more
};

class AdSlot {
 public:
  AdSlot(AdKind kind, std::string adUnitId);

  // "interstitial" / "rewarded video", for log lines.
  const char* KindName() const;
  // Marks the slot destroyed and drops every listener, including those of an event being
  // raised right now.
  void MarkDestroyed();

  AdKind Kind;
  // An interstitial's is fixed at creation; a rewarded video's is that of its last load.
  std::string AdUnitId;
  AdState State = AdState::Empty;
  // The network it belongs to; null when there was none, or once it has shut down.
  AdNetwork* Network = nullptr;

  // The current load, or the request the loaded advert was served for.
  AdRequest Request;
  uint64_t LoadSequence = 0;  // orders loads that finish in the same frame
  int64_t LoadDueNanos = 0;   // real time at which the load finishes
  bool LoadFails = false;
  std::string LoadErrorText;

  // The current showing, fixed when it began.
  int64_t ShownAtNanos = 0;
  int64_t ShowLengthNanos = 0;  // interstitial countdown or video length
  bool SkipsHeadless = false;   // rewarded, headless: the viewer skips at SkipAtNanos
  int64_t SkipAtNanos = 0;      // after ShownAtNanos
  std::string RewardType;
  double RewardAmount = 0.0;
  bool Rewarded = false;
  bool LeftApplication = false;

  Event<> OnAdLoaded;
  Event<const std::string&> OnAdFailedToLoad;
  Event<> OnAdOpening;
  Event<> OnAdStarted;
  Event<> OnAdClosed;
  Event<const std::string&, double> OnAdRewarded;
  Event<> OnAdLeftApplication;
};

}  // namespace sk
