/*
 * Publishes the advert settings to reflection under the keys used in the settings data, and holds
 * the helper that turns an unusable duration into zero.
 */
#include "engine/ads/AdNetworkConfig.h"

#include <cmath>

namespace sk {

// NaN needs its own test because NaN < 0.0 is false: -3 and NaN give 0, 2.5 stays 2.5, and
// positive infinity passes unchanged.
double AdNetworkConfig::Seconds(double value) { return std::isnan(value) || value < 0.0 ? 0.0 : value; }

void AdNetworkConfig::Reflect(Reflector<AdNetworkConfig>& r) {
  r.Base<DataAsset>();
  r.Field("LoadDelaySeconds", &AdNetworkConfig::LoadDelaySeconds, sk::Range(0, 3600));
  r.Field("LoadsFail", &AdNetworkConfig::LoadsFail);
  r.Field("LoadErrorText", &AdNetworkConfig::LoadErrorText);
  r.Field("AdDisplaySeconds", &AdNetworkConfig::AdDisplaySeconds, sk::Range(0, 3600));
  r.Field("RewardedVideoSeconds", &AdNetworkConfig::RewardedVideoSeconds, sk::Range(0, 3600));
  r.Field("RewardedVideoCompletes", &AdNetworkConfig::RewardedVideoCompletes);
  r.Field("RewardedSkipSeconds", &AdNetworkConfig::RewardedSkipSeconds, sk::Range(0, 3600));
  r.Field("RewardType", &AdNetworkConfig::RewardType);
  r.Field("RewardAmount", &AdNetworkConfig::RewardAmount);
}

SK_REGISTER_TYPE(AdNetworkConfig);

}  // namespace sk
