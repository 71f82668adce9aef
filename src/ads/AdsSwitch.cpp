/*
 * Each click flips the advert setting held by PlayerData, then the label is redrawn from that
 * setting rather than from a copy kept here.
 */
#include "ads/AdsSwitch.h"

#include "ads/AdsController.h"
#include "game/PlayerData.h"

void AdsSwitch::Start() { ShowState(); }

void AdsSwitch::HandlePointerClick(const sk::PointerEvent&) {
  if (PlayerData::AdsEnabled()) {
    // With no live controller the setting is written directly, so the click still counts.
    if (AdsController* ads = AdsController::instance.Get())
      ads->DisableAds();
    else
      PlayerData::SetAdsEnabled(false);
  } else {
    PlayerData::SetAdsEnabled(true);
  }
  ShowState();
}

void AdsSwitch::ShowState() {
  if (StateText) StateText->SetText(PlayerData::AdsEnabled() ? "Ads: On" : "Ads: Off");
}

void AdsSwitch::Reflect(sk::Reflector<AdsSwitch>& r) { r.Field("StateText", &AdsSwitch::StateText); }

SK_REGISTER_TYPE(AdsSwitch);
