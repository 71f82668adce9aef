#pragma once
// The game's one contact with the advert network. It keeps an interstitial loaded while
// adverts are enabled, shows it as soon as it has loaded once anything has raised the show
// request `adcounter`, and loads a fresh one after every showing or failure. It also wraps
// the network's rewarded video: load, show with a callback told whether it was watched, and
// load the next one.
//
//   start --> request --(loaded)--> [adcounter = 1] show --(closed)--> destroy, request ...
//                 \--(failed)--> wait 10 s --> destroy, request ...
//
// One controller lives for the whole run: the first one created survives scene loads, and a
// copy that a later scene brings removes itself. The advert switch is the saved "AdsEnabled"
// (exactly "Yes" means on); the first start of the game sets it to "Yes".
#include <functional>
#include <memory>
#include <string>

#include "ads/AdUnitSettings.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/RewardedVideo.h"
#include "engine/core/Event.h"
#include "engine/data/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"

class AdsController : public sk::Component {
 public:
  // --- class-wide values, kept for the whole run ---
  // Read by the garage's coin grant; nothing in the game writes it.
  static inline int Verify_coins_var = 0;
  // The interstitial show request: 1 = show one as soon as it is loaded, 0 = nothing pending.
  static inline int adcounter = 0;
  // The surviving controller.
  static inline sk::Ref<AdsController> instance;
  // Run statistics for the report: show requests raised, interstitials that went on screen.
  static inline int RequestsRaised = 0;
  static inline int InterstitialsShown = 0;

  // Raises the show request (adcounter = 1); every part of the game that asks for an advert
  // calls this.
  static void RaiseShowRequest();

  // --- settings ---
  // Serve the network's test units instead of the app's own.
  bool testMode = false;
  // The unit identifiers; an empty one is taken from `AdUnits`.
  std::string androidInterstitialId;
  std::string androidRewarededId;
  std::string iphoneInterstitialId;
  std::string iphoneRewardedId;
  // The identifiers of the app and the network's test units.
  sk::AssetRef<AdUnitSettings> AdUnits;

  // --- state ---
  std::unique_ptr<sk::InterstitialAd> interstitial;
  std::shared_ptr<sk::RewardedVideo> rewardBasedVideo;
  bool rewardBasedEventHandlersSet = false;
  bool rewardedVideoWatched = false;
  std::function<void(bool)> rewardedCallback;

  // Raised when an interstitial or a rewarded video has loaded.
  sk::Event<> OnInterstitialAdLoaded;
  sk::Event<> OnRewardBasedVideoAdLoaded;

  // --- operations ---
  // Shows the interstitial now, when adverts are enabled and it is loaded (the request is
  // left as it is).
  void ShowInterstitial();
  bool IsInterstitialLoaded() const;
  // Shows the loaded rewarded video and, once it closes, calls callback(watched to the end).
  // Without a loaded video nothing happens and the callback is never called.
  void ShowRewardBasedVideo(std::function<void(bool)> callback);
  bool IsRewardedBasedVideoLoaded() const;
  // Switches adverts off for good: "AdsEnabled" = "No" and the interstitial goes.
  void DisableAds();

  void RequestInterstitial();
  void RequestRewardBasedVideo();
  sk::Routine ReRequestInterstitial();
  sk::Routine ReRequestRewardedVideo();

  // The network's notifications, delivered on the main thread.
  void HandleOnInterstitialAdLoaded();
  void HandleOnInterstitialAdFailedToLoad(const std::string& message);
  void HandleOnInterstitialAdClosed();
  void HandleOnRewardBasedVideoLoaded();
  void HandleOnRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleOnRewardBasedVideoClosed();
  void HandleOnRewardBasedVideoRewarded(const std::string& type, double amount);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<AdsController>& r);

 private:
  void DestroyInterstitial();
  bool duplicate_ = false;
};
