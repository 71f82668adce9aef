/*
 * Forwards loading and showing of rewarded videos to the network through a shared slot, whose
 * events it exposes by reference. Without a network, calls end in a log line.
 */
#include "engine/ads/RewardedVideo.h"

#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdSlot.h"
#include "engine/core/Log.h"

namespace sk {

std::shared_ptr<RewardedVideo> RewardedVideo::Instance() {
  if (AdNetwork* network = AdNetwork::Current()) return network->SharedRewardedVideo();
  Log::Error("RewardedVideo::Instance: no advert network is running");
  // The constructor is private, so make_shared cannot reach it. Each call without a network
  // returns a new, separate object.
  return std::shared_ptr<RewardedVideo>(new RewardedVideo(std::make_shared<AdSlot>(AdKind::RewardedVideo, "")));
}

// The events bind before slot_, declared last, takes over the pointer.
RewardedVideo::RewardedVideo(std::shared_ptr<AdSlot> slot)
    : OnAdLoaded(slot->OnAdLoaded),
      OnAdFailedToLoad(slot->OnAdFailedToLoad),
      OnAdOpening(slot->OnAdOpening),
      OnAdStarted(slot->OnAdStarted),
      OnAdClosed(slot->OnAdClosed),
      OnAdRewarded(slot->OnAdRewarded),
      OnAdLeftApplication(slot->OnAdLeftApplication),
      slot_(std::move(slot)) {}

void RewardedVideo::LoadAd(const AdRequest& request, const std::string& adUnitId) {
  if (!slot_->Network) {
    // The identifier goes only into the log line here; the slot keeps the one it had.
    Log::Error("[{0}] LoadAd: no advert network is running", adUnitId);
    return;
  }
  slot_->Network->Load(slot_, request, adUnitId);
}

bool RewardedVideo::IsLoaded() const { return slot_->State == AdState::Loaded; }

void RewardedVideo::Show() {
  if (!slot_->Network) {
    Log::Info("[{0}] Show ignored: the rewarded video has not loaded", slot_->AdUnitId);
    return;
  }
  slot_->Network->Show(slot_);
}

const std::string& RewardedVideo::AdUnitId() const { return slot_->AdUnitId; }

}  // namespace sk
