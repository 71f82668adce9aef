#pragma once
// A full-screen advert of one ad unit: load it, wait for OnAdLoaded, show it; it reports
// opening when it appears and closed when it is gone. One object serves one showing: after
// it closed, destroy it and create a new one for the next advert.
//
// The ad unit identifier is a setting of the game. Every notification comes through the
// AdNetwork's frame delivery, never from inside the call that caused it. Handlers may delete
// the object they are called through.
#include <memory>
#include <string>

#include "engine/ads/AdRequest.h"
#include "engine/core/Event.h"

namespace sk {

class AdSlot;

class InterstitialAd {
 public:
  // Registers with the running AdNetwork; without one every load is refused with an error.
  explicit InterstitialAd(std::string adUnitId);
  // Destroys the advert.
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  const std::string& AdUnitId() const;
  // Asks for an advert; OnAdLoaded or OnAdFailedToLoad follows after the network's delay.
  // While loading or on screen the call is ignored (with an information line); when an
  // advert is already loaded, OnAdLoaded is raised again.
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  // Shows the loaded advert full-screen. Before it has loaded, on screen already, or while
  // another advert is on screen, nothing happens and an information line says why.
  void Show();
  // No notification arrives after this, not even one already queued; an advert on screen
  // disappears. Safe to call more than once.
  void Destroy();
  bool IsDestroyed() const;

  Event<>& OnAdLoaded;
  Event<const std::string&>& OnAdFailedToLoad;  // the network's error text
  Event<>& OnAdOpening;
  Event<>& OnAdClosed;

 private:
  explicit InterstitialAd(std::shared_ptr<AdSlot> slot);

  std::shared_ptr<AdSlot> slot_;
};

}  // namespace sk
