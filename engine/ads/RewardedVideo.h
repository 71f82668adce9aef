#pragma once
// The network's one rewarded-video object, shared by the whole game: load a video for an ad
// unit, show it, and hear whether it was watched to the end (OnAdRewarded, raised before
// OnAdClosed) or closed early (OnAdClosed alone). After it closed, load the next one.
//
// Every notification comes through the AdNetwork's frame delivery, never from inside the
// call that caused it.
#include <memory>
#include <string>

#include "engine/ads/AdRequest.h"
#include "engine/core/Event.h"

namespace sk {

class AdSlot;
class AdNetwork;

class RewardedVideo {
 public:
  // The running network's shared object. Without a network: an error line and an object of
  // its own that never loads.
  static std::shared_ptr<RewardedVideo> Instance();

  RewardedVideo(const RewardedVideo&) = delete;
  RewardedVideo& operator=(const RewardedVideo&) = delete;

  // Asks for a video of the ad unit; OnAdLoaded or OnAdFailedToLoad follows after the
  // network's delay. While loading or on screen the call is ignored (with an information
  // line); when a video is already loaded it stays, and OnAdLoaded is raised again.
  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  bool IsLoaded() const;
  // Plays the loaded video full-screen; before it has loaded, or while another advert is on
  // screen, nothing happens and an information line says why.
  void Show();
  // The ad unit of the last load.
  const std::string& AdUnitId() const;

  Event<>& OnAdLoaded;
  Event<const std::string&>& OnAdFailedToLoad;  // the network's error text
  Event<>& OnAdOpening;
  Event<>& OnAdStarted;
  Event<>& OnAdClosed;
  Event<const std::string&, double>& OnAdRewarded;  // reward type and amount
  Event<>& OnAdLeftApplication;                     // the player followed the advert

 private:
  friend class AdNetwork;
  explicit RewardedVideo(std::shared_ptr<AdSlot> slot);

  std::shared_ptr<AdSlot> slot_;
};

}  // namespace sk
