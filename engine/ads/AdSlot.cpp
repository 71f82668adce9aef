/*
 * Sets up an advert slot and, at its end, cuts off its listeners.
 */
#include "engine/ads/AdSlot.h"

namespace sk {

AdSlot::AdSlot(AdKind kind, std::string adUnitId) : Kind(kind), AdUnitId(std::move(adUnitId)) {}

const char* AdSlot::KindName() const { return Kind == AdKind::Interstitial ? "interstitial" : "rewarded video"; }

// Only the state and the listeners change; Network, Request and AdUnitId stay as they were.
void AdSlot::MarkDestroyed() {
  State = AdState::Destroyed;
  OnAdLoaded.Clear();
  OnAdFailedToLoad.Clear();
  OnAdOpening.Clear();
  OnAdStarted.Clear();
  OnAdClosed.Clear();
  OnAdRewarded.Clear();
  OnAdLeftApplication.Clear();
}

}  // namespace sk
