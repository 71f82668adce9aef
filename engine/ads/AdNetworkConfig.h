#pragma once
// How the advert network stand-in behaves: how long a load takes, whether loads fail, how long
// an advert stays on screen and how a rewarded video ends. A data asset, so it is loaded from
// the settings data ({"type": "AdNetworkConfig", "LoadDelaySeconds": 2, ...}), either as its
// own file under resources/ or inline where another settings asset points at it.
//
// Every duration is in seconds of real (unscaled) time: adverts keep running while the game
// is paused or in slow motion.
#include <string>

#include "engine/data/DataAsset.h"
#include "engine/scene/Reflect.h"

namespace sk {

class AdNetworkConfig : public DataAsset {
 public:
  // Time from LoadAd to the loaded (or failed-to-load) notification.
  double LoadDelaySeconds = 1.0;
  // Every load fails after the delay, reporting LoadErrorText.
  bool LoadsFail = false;
  std::string LoadErrorText = "No fill";
  // How long an interstitial counts down before it can be closed; headless, it then closes.
  double AdDisplaySeconds = 5.0;
  // The length of a rewarded video.
  double RewardedVideoSeconds = 15.0;
  // Headless only (with a window the player decides): whether the simulated viewer watches
  // rewarded videos to the end, or skips them after RewardedSkipSeconds without a reward.
  bool RewardedVideoCompletes = true;
  double RewardedSkipSeconds = 5.0;
  // What a completed rewarded video grants.
  std::string RewardType = "Reward";
  double RewardAmount = 1.0;

  // A duration as the network uses it: negative or not-a-number counts as 0.
  static double Seconds(double value);

  static void Reflect(Reflector<AdNetworkConfig>& r);
};

}  // namespace sk
