/*
 * Runs two advert cycles that feed themselves through network events. Start makes the first
 * interstitial request, and Update shows the advert once it is loaded and adcounter is 1; closing
 * or failing leads to another request. The rewarded cycle begins only when RequestRewardBasedVideo
 * is called, then likewise reloads after each close or failure. The interstitial is owned here and
 * replaced every time, while the rewarded video is a shared instance whose handlers must be
 * removed before this controller goes.
 */
#include "ads/AdsController.h"

#include "engine/ads/AdRequestBuilder.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/PlayerData.h"

namespace {

// The device name that asks the network for test adverts on interstitial requests.
constexpr const char* TestDevice = "SIMULATOR";
constexpr float InterstitialRetrySeconds = 10.0f;
constexpr float RewardedRetrySeconds = 30.0f;

}  // namespace

void AdsController::RaiseShowRequest() {
  // Requests do not add up: two raised before a showing set adcounter to 1 twice and yield one
  // advert, though RequestsRaised grows by 2.
  adcounter = 1;
  ++RequestsRaised;
}

void AdsController::Awake() {
  if (instance && instance.Get() != this) {
    // A later scene's copy: the first controller carries on. The pending show request is left
    // alone, so an advert asked for just before this scene was loaded is still shown.
    duplicate_ = true;
    SetEnabled(false);
    sk::GameObject::Destroy(&GetGameObject());
    return;
  }
  adcounter = 0;
  instance = this;
  sk::GameObject::DontDestroyOnLoad(&GetGameObject());
}

void AdsController::Start() {
  // Awake has already given this copy up for destruction; going on would raise a second request
  // and load a second interstitial.
  if (duplicate_) return;
  RaiseShowRequest();
  // Runs only while no choice is saved, so a later start does not switch adverts back on for a
  // player who disabled them.
  if (!PlayerData::AdsStatusIsSet()) {
    PlayerData::SetAdsStatusIsSet(true);
    PlayerData::SetAdsEnabled(true);
  }
  if (AdUnits) {
    // An identifier set on the component wins over the asset; only empty ones are filled in.
    if (androidInterstitialId.empty()) androidInterstitialId = AdUnits->AndroidInterstitialId;
    if (androidRewarededId.empty()) androidRewarededId = AdUnits->AndroidRewardedId;
    if (iphoneInterstitialId.empty()) iphoneInterstitialId = AdUnits->IphoneInterstitialId;
    if (iphoneRewardedId.empty()) iphoneRewardedId = AdUnits->IphoneRewardedId;
  }
  // Comes after the filling step because test units replace the Android identifiers even when the
  // component sets its own.
  if (testMode) {
    if (AdUnits) {
      androidInterstitialId = AdUnits->TestInterstitialId;
      androidRewarededId = AdUnits->TestRewardedId;
    } else {
      sk::Log::Error("[{0}] AdsController in test mode without AdUnits: the app's own units are used",
                     GetGameObject().Name);
    }
  }
  if (PlayerData::AdsEnabled()) RequestInterstitial();
}

void AdsController::Update() {
  // Checked every frame, so a request raised before loading has finished simply waits.
  if (adcounter == 1 && interstitial && interstitial->IsLoaded()) {
    // Cleared before Show, so a request raised while the advert is opening is kept for the next
    // one.
    adcounter = 0;
    interstitial->Show();
  }
}

void AdsController::OnDestroy() {
  // A duplicate never became the instance and must not touch state that belongs to the surviving
  // controller.
  if (duplicate_) return;
  DestroyInterstitial();
  if (rewardBasedVideo) {
    // The shared video outlives this controller: it must not call back into it.
    rewardBasedVideo->OnAdLoaded.Clear();
    rewardBasedVideo->OnAdFailedToLoad.Clear();
    rewardBasedVideo->OnAdClosed.Clear();
    rewardBasedVideo->OnAdRewarded.Clear();
  }
  if (instance.Get() == this) instance = nullptr;
}

void AdsController::RequestInterstitial() {
  DestroyInterstitial();
  interstitial = std::make_unique<sk::InterstitialAd>(androidInterstitialId);
  interstitial->LoadAd(sk::AdRequestBuilder().AddTestDevice(TestDevice).Build());
  interstitial->OnAdFailedToLoad.Add(
      [this](const std::string& message) { HandleOnInterstitialAdFailedToLoad(message); });
  interstitial->OnAdLoaded.Add([this] { HandleOnInterstitialAdLoaded(); });
  interstitial->OnAdClosed.Add([this] { HandleOnInterstitialAdClosed(); });
  // Counts on opening, so showings from both Update and ShowInterstitial are included. It needs no
  // controller, as the counter is static.
  interstitial->OnAdOpening.Add([] { ++InterstitialsShown; });
}

void AdsController::DestroyInterstitial() {
  if (!interstitial) return;
  interstitial->Destroy();
  interstitial.reset();
}

void AdsController::HandleOnInterstitialAdLoaded() { OnInterstitialAdLoaded.Invoke(); }

void AdsController::HandleOnInterstitialAdFailedToLoad(const std::string& message) {
  sk::Log::Info("[{0}] interstitial failed to load ({1}); trying again in {2} s", GetGameObject().Name, message,
                InterstitialRetrySeconds);
  // The wait runs as a routine, so the game goes on meanwhile. Every failure starts another wait
  // of the same length, with no limit on attempts.
  StartRoutine(ReRequestInterstitial());
}

sk::Routine AdsController::ReRequestInterstitial() {
  co_await sk::WaitForSeconds{InterstitialRetrySeconds};
  DestroyInterstitial();
  RequestInterstitial();
}

void AdsController::HandleOnInterstitialAdClosed() {
  // The handler runs inside the closing advert's own event: the network keeps it alive while
  // it is replaced here.
  DestroyInterstitial();
  RequestInterstitial();
}

void AdsController::ShowInterstitial() {
  if (PlayerData::AdsEnabled() && interstitial && interstitial->IsLoaded()) interstitial->Show();
}

bool AdsController::IsInterstitialLoaded() const { return interstitial && interstitial->IsLoaded(); }

void AdsController::DisableAds() {
  PlayerData::SetAdsEnabled(false);
  DestroyInterstitial();
}

void AdsController::RequestRewardBasedVideo() {
  rewardBasedVideo = sk::RewardedVideo::Instance();
  rewardBasedVideo->LoadAd(sk::AdRequestBuilder().Build(), androidRewarededId);
  // The video is shared and outlasts each load, so its handlers are added once per controller.
  // Without this guard, a third request would leave three sets, and one closing would run the
  // close handler three times.
  if (rewardBasedEventHandlersSet) return;
  rewardBasedVideo->OnAdFailedToLoad.Add(
      [this](const std::string& message) { HandleOnRewardBasedVideoFailedToLoad(message); });
  rewardBasedVideo->OnAdLoaded.Add([this] { HandleOnRewardBasedVideoLoaded(); });
  rewardBasedVideo->OnAdClosed.Add([this] { HandleOnRewardBasedVideoClosed(); });
  rewardBasedVideo->OnAdRewarded.Add(
      [this](const std::string& type, double amount) { HandleOnRewardBasedVideoRewarded(type, amount); });
  rewardBasedEventHandlersSet = true;
}

void AdsController::HandleOnRewardBasedVideoLoaded() { OnRewardBasedVideoAdLoaded.Invoke(); }

void AdsController::HandleOnRewardBasedVideoFailedToLoad(const std::string& message) {
  sk::Log::Info("[{0}] rewarded video failed to load ({1}); trying again in {2} s", GetGameObject().Name, message,
                RewardedRetrySeconds);
  StartRoutine(ReRequestRewardedVideo());
}

sk::Routine AdsController::ReRequestRewardedVideo() {
  co_await sk::WaitForSeconds{RewardedRetrySeconds};
  RequestRewardBasedVideo();
}

void AdsController::ShowRewardBasedVideo(std::function<void(bool)> callback) {
  // Returns before storing the callback, so an earlier one still waiting for its video to close is
  // not overwritten.
  if (!rewardBasedVideo || !rewardBasedVideo->IsLoaded()) return;
  rewardedCallback = std::move(callback);
  rewardBasedVideo->Show();
}

bool AdsController::IsRewardedBasedVideoLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

// Only notes the reward, whose type and amount are unused; the callback hears of it when the video
// closes.
void AdsController::HandleOnRewardBasedVideoRewarded(const std::string&, double) { rewardedVideoWatched = true; }

void AdsController::HandleOnRewardBasedVideoClosed() {
  RequestRewardBasedVideo();
  if (rewardedCallback) {
    // Moved to a local and cleared first, so a callback that calls ShowRewardBasedVideo again can
    // store a new one without it being wiped here. The explicit null is needed because a
    // moved-from function has no guaranteed state.
    auto callback = std::move(rewardedCallback);
    rewardedCallback = nullptr;
    callback(rewardedVideoWatched);
  }
  // Reset after the callback has read it, so the next video starts as unwatched.
  rewardedVideoWatched = false;
}

// The keys repeat the field names exactly, including the spelling androidRewarededId, and scene
// data must use the same. Runtime state such as adcounter is left out.
void AdsController::Reflect(sk::Reflector<AdsController>& r) {
  r.Field("testMode", &AdsController::testMode);
  r.Field("androidInterstitialId", &AdsController::androidInterstitialId);
  r.Field("androidRewarededId", &AdsController::androidRewarededId);
  r.Field("iphoneInterstitialId", &AdsController::iphoneInterstitialId);
  r.Field("iphoneRewardedId", &AdsController::iphoneRewardedId);
  r.Field("AdUnits", &AdsController::AdUnits);
}

SK_REGISTER_TYPE(AdsController);
