// The advert controller on the engine's advert network stand-in: the interstitial cycle with
// its class-wide show request, the advert switch in the saved data, the one controller that
// survives scene loads, and the rewarded-video wrapper.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "engine/ads/AdNetwork.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/PlayerData.h"

namespace {

constexpr double Step = 0.1;  // seconds of real time per frame

class AdsControllerTest : public ::testing::Test {
 protected:
  AdsControllerTest() : config(std::make_shared<sk::AdNetworkConfig>()) {
    sk::Store::Default().Open(":memory:");
    config->LoadDelaySeconds = 1.0;
    config->AdDisplaySeconds = 2.0;
    config->RewardedVideoSeconds = 3.0;
    config->RewardedSkipSeconds = 1.0;
    network = &engine.AddModule<sk::AdNetwork>(config);
    AdsController::adcounter = 0;
    AdsController::InterstitialsShown = 0;
  }
  ~AdsControllerTest() override { sk::Store::Default().Open(":memory:"); }

  AdsController* AddController(const std::string& name = "AdsController") {
    sk::GameObject* object = sk::GameObject::Create(name);
    auto* ads = object->AddComponent<AdsController>();
    ads->androidInterstitialId = "pub-0000000000000000000000/00000000001";
    ads->androidRewarededId = "pub-0000000000000000000000/00000000002";
    return ads;
  }
  void Seconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / Step + 0.5); ++i) engine.Frame(Step);
  }
  bool Showing() const { return network->IsShowingAd(); }

  sk::Engine engine;
  std::shared_ptr<sk::AdNetworkConfig> config;
  sk::AdNetwork* network = nullptr;
  sk::LogCapture capture;
};

TEST_F(AdsControllerTest, TheFirstRunSwitchesAdvertsOnAndShowsTheFirstInterstitialOnceItHasLoaded) {
  AdsController* ads = AddController();
  engine.Frame(Step);  // start: the request is raised and an interstitial asked for
  EXPECT_EQ(sk::Store::Default().GetString(PlayerData::AdsStatusIsSetKey), "Yes");
  EXPECT_EQ(sk::Store::Default().GetString(PlayerData::AdsEnabledKey), "Yes");
  ASSERT_TRUE(ads->interstitial);
  EXPECT_EQ(AdsController::adcounter, 1);
  EXPECT_FALSE(Showing());

  Seconds(1.1);  // loaded, and shown in the same frame's update
  EXPECT_TRUE(Showing());
  EXPECT_EQ(AdsController::adcounter, 0);
  EXPECT_EQ(AdsController::InterstitialsShown, 1);

  // Headless it closes after its countdown; a fresh one is loaded, and not shown unasked.
  Seconds(2.5);
  EXPECT_FALSE(Showing());
  ASSERT_TRUE(ads->interstitial);
  Seconds(1.5);
  EXPECT_TRUE(ads->IsInterstitialLoaded());
  EXPECT_FALSE(Showing());
  EXPECT_EQ(AdsController::InterstitialsShown, 1);

  // Two requests before the next showing give one advert.
  AdsController::RaiseShowRequest();
  AdsController::RaiseShowRequest();
  engine.Frame(Step);
  EXPECT_TRUE(Showing());
  Seconds(5.0);
  EXPECT_EQ(AdsController::InterstitialsShown, 2);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

// Only exactly "Yes" switches adverts on; the first-run initialisation does not overwrite a
// switch that was already set.
TEST_F(AdsControllerTest, AnAdvertSwitchOtherThanYesRequestsAndShowsNothing) {
  for (const char* stored : {"No", "yes", ""}) {
    SCOPED_TRACE(stored);
    sk::Store::Default().Open(":memory:");
    sk::Store::Default().SetString(PlayerData::AdsStatusIsSetKey, "Yes");
    sk::Store::Default().SetString(PlayerData::AdsEnabledKey, stored);
    sk::GameObject* old = AdsController::instance ? &AdsController::instance->GetGameObject() : nullptr;
    if (old) sk::GameObject::Destroy(old);
    engine.Frame(Step);
    AdsController* ads = AddController();
    engine.Frame(Step);
    EXPECT_FALSE(ads->interstitial);
    AdsController::RaiseShowRequest();
    Seconds(3.0);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(sk::Store::Default().GetString(PlayerData::AdsEnabledKey), stored);
  }
}

TEST_F(AdsControllerTest, DisablingAdvertsStoresNoAndDropsTheInterstitial) {
  AdsController* ads = AddController();
  Seconds(0.5);
  ads->DisableAds();
  EXPECT_EQ(sk::Store::Default().GetString(PlayerData::AdsEnabledKey), "No");
  EXPECT_FALSE(ads->interstitial);
  Seconds(3.0);
  EXPECT_FALSE(Showing());
}

// A level's end raises the request and loads the next scene, which brings its own copy of the
// controller: the copy goes, the first controller stays, and the advert still shows once it
// has loaded, in the new scene.
TEST_F(AdsControllerTest, ARequestRaisedBeforeASceneLoadIsShownInTheNextSceneWhenTheAdvertLoads) {
  config->LoadDelaySeconds = 3.0;
  AdsController* first = AddController();
  sk::Ref<AdsController> kept(first);
  Seconds(0.5);
  engine.ReplaceActiveScene(std::make_unique<sk::Scene>("next", 2));
  AdsController* copy = AddController("AdsController");
  sk::Ref<sk::GameObject> copyObject(&copy->GetGameObject());
  AdsController::RaiseShowRequest();
  engine.Frame(Step);
  EXPECT_FALSE(copyObject) << "the later copy removes itself";
  ASSERT_TRUE(kept);
  EXPECT_EQ(AdsController::instance.Get(), kept.Get());
  EXPECT_EQ(AdsController::adcounter, 1);
  EXPECT_FALSE(Showing());
  Seconds(3.0);
  EXPECT_TRUE(Showing());
  EXPECT_EQ(AdsController::adcounter, 0);
}

TEST_F(AdsControllerTest, AFailedLoadIsTriedAgainTenSecondsLaterWithANewInterstitial) {
  config->LoadsFail = true;
  AdsController* ads = AddController();
  Seconds(1.2);  // the first load failed
  const sk::InterstitialAd* failed = ads->interstitial.get();
  ASSERT_NE(failed, nullptr);
  Seconds(9.5);
  EXPECT_EQ(ads->interstitial.get(), failed) << "no retry before 10 s";
  config->LoadsFail = false;
  Seconds(1.0);
  EXPECT_NE(ads->interstitial.get(), failed);
  Seconds(1.2);
  EXPECT_TRUE(Showing()) << "the start's request was still pending";
}

struct RewardedCase {
  const char* Name;
  bool Completes;
  bool Watched;
};

class AdsControllerRewardedTest : public AdsControllerTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(AdsControllerRewardedTest, TheCallbackHearsWhetherTheVideoWasWatchedAndTheNextOneIsRequested) {
  config->RewardedVideoCompletes = GetParam().Completes;
  sk::Store::Default().SetString(PlayerData::AdsStatusIsSetKey, "Yes");
  sk::Store::Default().SetString(PlayerData::AdsEnabledKey, "No");  // keep interstitials out of the way
  AdsController* ads = AddController();
  engine.Frame(Step);

  std::vector<bool> heard;
  ads->ShowRewardBasedVideo([&](bool watched) { heard.push_back(watched); });
  Seconds(5.0);
  EXPECT_TRUE(heard.empty()) << "no video was loaded: nothing happens and the callback is never called";

  ads->RequestRewardBasedVideo();
  Seconds(1.2);
  ASSERT_TRUE(ads->IsRewardedBasedVideoLoaded());
  ads->ShowRewardBasedVideo([&](bool watched) { heard.push_back(watched); });
  Seconds(4.0);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], GetParam().Watched);
  EXPECT_FALSE(ads->rewardedVideoWatched);
  Seconds(1.2);
  EXPECT_TRUE(ads->IsRewardedBasedVideoLoaded()) << "the next video was requested on closing";
}

INSTANTIATE_TEST_SUITE_P(AdsController, AdsControllerRewardedTest,
                         ::testing::Values(RewardedCase{"WatchedToTheEnd", true, true},
                                           RewardedCase{"ClosedEarly", false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
