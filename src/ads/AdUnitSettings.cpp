/*
 * Ties each identifier to its key in the asset data, after the fields of the DataAsset base, and
 * registers the type. The strings must match the data's keys.
 */
#include "ads/AdUnitSettings.h"

void AdUnitSettings::Reflect(sk::Reflector<AdUnitSettings>& r) {
  r.Base<sk::DataAsset>();
  r.Field("AndroidInterstitialId", &AdUnitSettings::AndroidInterstitialId);
  r.Field("AndroidRewardedId", &AdUnitSettings::AndroidRewardedId);
  r.Field("IphoneInterstitialId", &AdUnitSettings::IphoneInterstitialId);
  r.Field("IphoneRewardedId", &AdUnitSettings::IphoneRewardedId);
  r.Field("TestInterstitialId", &AdUnitSettings::TestInterstitialId);
  r.Field("TestRewardedId", &AdUnitSettings::TestRewardedId);
}

SK_REGISTER_TYPE(AdUnitSettings);
