/*
 * Gives the game a handle that passes loading, showing and destroying on to the network its slot
 * belongs to. Handle and network share the slot, and the handle's public events are references
 * into it. With no network behind the slot, each of these calls is answered here instead.
 */
#include "engine/ads/InterstitialAd.h"

#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdSlot.h"
#include "engine/core/Log.h"

namespace sk {

namespace {

// Without a running network the slot is made here and its Network stays null, which is what the
// handle's methods test.
std::shared_ptr<AdSlot> NewSlot(std::string adUnitId) {
  if (AdNetwork* network = AdNetwork::Current()) return network->CreateSlot(AdKind::Interstitial, std::move(adUnitId));
  return std::make_shared<AdSlot>(AdKind::Interstitial, std::move(adUnitId));
}

}  // namespace

InterstitialAd::InterstitialAd(std::string adUnitId) : InterstitialAd(NewSlot(std::move(adUnitId))) {}

// slot_ is declared after the references and so is initialised last; the parameter is still intact
// while they bind.
InterstitialAd::InterstitialAd(std::shared_ptr<AdSlot> slot)
    : OnAdLoaded(slot->OnAdLoaded),
      OnAdFailedToLoad(slot->OnAdFailedToLoad),
      OnAdOpening(slot->OnAdOpening),
      OnAdClosed(slot->OnAdClosed),
      slot_(std::move(slot)) {}

InterstitialAd::~InterstitialAd() { Destroy(); }

const std::string& InterstitialAd::AdUnitId() const { return slot_->AdUnitId; }

void InterstitialAd::LoadAd(const AdRequest& request) {
  if (!slot_->Network) {
    // A destroyed advert returns silently, without this error.
    if (slot_->State != AdState::Destroyed) Log::Error("[{0}] LoadAd: no advert network is running", slot_->AdUnitId);
    return;
  }
  slot_->Network->Load(slot_, request, slot_->AdUnitId);
}

bool InterstitialAd::IsLoaded() const { return slot_->State == AdState::Loaded; }

void InterstitialAd::Show() {
  if (!slot_->Network) {
    Log::Info("[{0}] Show ignored: the interstitial has not loaded", slot_->AdUnitId);
    return;
  }
  slot_->Network->Show(slot_);
}

void InterstitialAd::Destroy() {
  if (slot_->Network)
    slot_->Network->Destroy(slot_);
  else
    slot_->MarkDestroyed();
}

bool InterstitialAd::IsDestroyed() const { return slot_->State == AdState::Destroyed; }

}  // namespace sk
