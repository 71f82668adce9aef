#pragma once
// A running engine with an advert network, frames of a fixed real length, and a recorder of
// the notifications an advert receives, each with the frame it arrived in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdRequestBuilder.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/RewardedVideo.h"
#include "engine/scene/Engine.h"

namespace sk::adstest {

constexpr double Step = 0.1;  // seconds of real time per test frame
const std::string UnitA = "publisher-0000000001/unit-0000000001";
const std::string UnitB = "publisher-0000000001/unit-0000000002";

inline AdRequest TestRequest() { return AdRequestBuilder().AddTestDevice("SIMULATOR").Build(); }

struct Recorder {
  std::vector<std::string> Seen;
  std::vector<int64_t> Frames;

  void Note(std::string what) {
    Seen.push_back(std::move(what));
    Frames.push_back(Engine::Clock().FrameCount());
  }
  // The frame a notification first arrived in; -1 when it never did.
  int64_t FrameOf(const std::string& what) const {
    for (size_t i = 0; i < Seen.size(); ++i)
      if (Seen[i] == what) return Frames[i];
    return -1;
  }
  void Watch(InterstitialAd& ad) {
    ad.OnAdLoaded.Add([this] { Note("Loaded"); });
    ad.OnAdFailedToLoad.Add([this](const std::string& error) { Note("FailedToLoad:" + error); });
    ad.OnAdOpening.Add([this] { Note("Opening"); });
    ad.OnAdClosed.Add([this] { Note("Closed"); });
  }
  void Watch(RewardedVideo& video) {
    video.OnAdLoaded.Add([this] { Note("Loaded"); });
    video.OnAdFailedToLoad.Add([this](const std::string& error) { Note("FailedToLoad:" + error); });
    video.OnAdOpening.Add([this] { Note("Opening"); });
    video.OnAdStarted.Add([this] { Note("Started"); });
    video.OnAdRewarded.Add([this](const std::string& type, double amount) {
      Note("Rewarded:" + type + ":" + std::to_string(static_cast<int>(amount)));
    });
    video.OnAdLeftApplication.Add([this] { Note("LeftApplication"); });
    video.OnAdClosed.Add([this] { Note("Closed"); });
  }
};

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() : Config(std::make_shared<AdNetworkConfig>()) {
    Config->LoadDelaySeconds = 1.0;
    Config->AdDisplaySeconds = 2.0;
    Config->RewardedVideoSeconds = 3.0;
    Config->RewardedSkipSeconds = 1.0;
    Config->RewardType = "Coins";
    Config->RewardAmount = 50.0;
    Network = &TheEngine.AddModule<AdNetwork>(Config);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) TheEngine.Frame(Step);
  }
  // Frames until `seconds` of real time have passed.
  void RunSeconds(double seconds) { Frames(static_cast<int>(seconds / Step + 0.5)); }
  int64_t FrameNow() const { return Engine::Clock().FrameCount(); }

  // An interstitial that has loaded (its Loaded notification already delivered).
  std::unique_ptr<InterstitialAd> LoadedInterstitial(const std::string& unit, Recorder* recorder = nullptr) {
    auto ad = std::make_unique<InterstitialAd>(unit);
    if (recorder) recorder->Watch(*ad);
    ad->LoadAd(TestRequest());
    RunSeconds(Config->LoadDelaySeconds);
    EXPECT_TRUE(ad->IsLoaded());
    return ad;
  }
  // Clicks the middle of the overlay's close button.
  bool ClickClose() {
    Vec4 rect = AdOverlay::CloseButtonRect();
    return Network->Overlay().Click(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
  }

  Engine TheEngine;
  std::shared_ptr<AdNetworkConfig> Config;
  AdNetwork* Network = nullptr;
};

}  // namespace sk::adstest
