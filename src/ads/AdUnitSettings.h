#pragma once
// The advert unit identifiers of the game, a data asset ("data/ads/AdUnits.json"): the units
// the network issued to this app for its interstitials and rewarded videos on each mobile
// platform, and the network's published test units, served when the controller runs in test
// mode. An identifier is a publisher number and a unit number separated by a slash.
#include <string>

#include "engine/data/DataAsset.h"
#include "engine/scene/Reflect.h"

class AdUnitSettings : public sk::DataAsset {
 public:
  std::string AndroidInterstitialId;
  std::string AndroidRewardedId;
  // Units of the other mobile platform; this build does not read them.
  std::string IphoneInterstitialId;
  std::string IphoneRewardedId;
  // The network's test units.
  std::string TestInterstitialId;
  std::string TestRewardedId;

  static void Reflect(sk::Reflector<AdUnitSettings>& r);
};
