/*
 * Checks the advert network around the adverts themselves: which engine's network is current, when
 * Initialize answers, how load delays and durations are taken from the configuration, and how a
 * configuration is read from JSON. The fixture's tests share their Config object with the network,
 * so they change a field and then move time on with Frames. The configuration and request builder
 * tests do without the fixture; the one that loads by name builds its own engine over a temporary
 * assets folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "AdsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"

namespace sk::adstest {

namespace {

namespace fs = std::filesystem;

// An assets folder of the test's own, current while it lives.
class TempAssets {
 public:
  // The old root is read before SetRoot replaces it, so that the destructor can put it back for
  // the tests that follow.
  TempAssets() : oldRoot_(AssetPaths::Root()) {
    // mkdtemp writes the folder's final name over the X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/skidline-ads-XXXXXX";
    root_ = mkdtemp(pattern);
    AssetPaths::SetRoot(root_);
    Resources::Clear();
  }
  ~TempAssets() {
    Resources::Clear();
    AssetPaths::SetRoot(oldRoot_);
    fs::remove_all(root_);
  }
  void Write(const std::string& relative, const std::string& text) const {
    // An ofstream does not create folders, so they are made first. The stream is a temporary that
    // closes at the end of its statement, so the text is on disk when Write returns.
    fs::create_directories((fs::path(root_) / relative).parent_path());
    std::ofstream(fs::path(root_) / relative) << text;
  }

 private:
  std::string oldRoot_;
  std::string root_;
};

}  // namespace

using AdNetworkTest = AdsTest;

TEST_F(AdNetworkTest, CurrentIsTheEnginesNetwork) {
  EXPECT_EQ(AdNetwork::Current(), Network);
  // A second engine without a network becomes the current one, so Current answers null although
  // the fixture's network still exists.
  Engine inner;
  EXPECT_EQ(AdNetwork::Current(), nullptr);
}

TEST_F(AdNetworkTest, InitializeAnswersEveryCallInTheNextFrame) {
  int answers = 0;
  Network->Initialize([&] { ++answers; });
  Network->Initialize([&] { ++answers; });
  // A call without a callback is allowed and adds no answer, which is why the next frame brings
  // the count to 2 and not 3.
  Network->Initialize();
  EXPECT_EQ(answers, 0);
  EXPECT_FALSE(Network->IsInitialized());
  Frames(1);
  EXPECT_EQ(answers, 2);
  EXPECT_TRUE(Network->IsInitialized());
  // Being initialized already does not make the answer immediate: it still waits for a frame, so a
  // caller sees the same order both times.
  Network->Initialize([&] { ++answers; });
  EXPECT_EQ(answers, 2);
  Frames(1);
  EXPECT_EQ(answers, 3);
}

TEST_F(AdNetworkTest, ALoadKeepsTheDelayItWasRequestedWith) {
  InterstitialAd slow(UnitA);
  slow.LoadAd(TestRequest());
  // The change comes after slow was requested, so slow keeps its 1 s and quick gets 0.2 s. Two
  // frames of 0.1 s finish quick; eight more make the ten that slow needs.
  Config->LoadDelaySeconds = 0.2;
  InterstitialAd quick(UnitB);
  quick.LoadAd(TestRequest());
  Frames(2);
  EXPECT_TRUE(quick.IsLoaded());
  EXPECT_FALSE(slow.IsLoaded());
  Frames(8);
  EXPECT_TRUE(slow.IsLoaded());
}

TEST_F(AdNetworkTest, NegativeOrMissingDurationsCountAsZero) {
  Config->LoadDelaySeconds = -3.0;
  // NAN compares false with everything, so a plain test for less than zero would let it through;
  // it has to end up as zero too.
  Config->AdDisplaySeconds = NAN;
  InterstitialAd ad(UnitA);
  Recorder recorder;
  recorder.Watch(ad);
  ad.LoadAd(TestRequest());
  Frames(1);
  ASSERT_TRUE(ad.IsLoaded());
  ad.Show();
  // With no time to display, the countdown is already over when Show returns. Opening and Closed
  // still wait for the next frame, where both arrive in that order.
  EXPECT_TRUE(Network->Overlay().CloseEnabled());
  Frames(1);
  EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"Loaded", "Opening", "Closed"}));
}

TEST(AdNetworkConfigTest, ReadsFromSettingsDataAndRejectsUnknownFields) {
  auto asset = Resources::BuildDataAsset(Json::parse(R"({
      "type": "AdNetworkConfig", "LoadDelaySeconds": 2.5, "LoadsFail": true, "LoadErrorText": "Offline",
      "AdDisplaySeconds": 4, "RewardedVideoSeconds": 20, "RewardedVideoCompletes": false,
      "RewardedSkipSeconds": 6, "RewardType": "Gems", "RewardAmount": 3})"),
                                         "inline", &TypeRegistry::InfoOf<AdNetworkConfig>());
  auto config = std::dynamic_pointer_cast<AdNetworkConfig>(asset);
  ASSERT_TRUE(config);
  EXPECT_DOUBLE_EQ(config->LoadDelaySeconds, 2.5);
  EXPECT_TRUE(config->LoadsFail);
  EXPECT_EQ(config->LoadErrorText, "Offline");
  EXPECT_DOUBLE_EQ(config->AdDisplaySeconds, 4.0);
  EXPECT_DOUBLE_EQ(config->RewardedVideoSeconds, 20.0);
  EXPECT_FALSE(config->RewardedVideoCompletes);
  EXPECT_DOUBLE_EQ(config->RewardedSkipSeconds, 6.0);
  EXPECT_EQ(config->RewardType, "Gems");
  EXPECT_DOUBLE_EQ(config->RewardAmount, 3.0);

  try {
    Resources::BuildDataAsset(Json::parse(R"({"type": "AdNetworkConfig", "LoadDelay": 2})"), "inline", nullptr);
    // ADD_FAILURE records the failure without throwing, so the catch below cannot swallow it.
    ADD_FAILURE() << "an unknown field must not load";
  } catch (const std::exception& e) {
    // The message has to name the offending field, so that a typing error in a settings file can
    // be found.
    EXPECT_NE(std::string(e.what()).find("LoadDelay"), std::string::npos) << e.what();
  }
}

TEST(AdNetworkConfigTest, TheNetworkLoadsItsConfigurationFromTheResources) {
  TempAssets assets;
  assets.Write("resources/AdNetwork.json",
               R"({"type": "AdNetworkConfig", "LoadDelaySeconds": 0.5, "LoadsFail": true})");
  assets.Write("resources/Broken.json", R"({"type": "AdNetworkConfig", "LoadDelaySeconds": "soon"})");
  // Declared after the assets, so the engine is destroyed first, while the temporary folder is
  // still in place.
  Engine engine;
  AdNetwork& network = engine.AddModule<AdNetwork>();
  EXPECT_DOUBLE_EQ(network.Config().LoadDelaySeconds, 1.0);  // the defaults until told otherwise
  ASSERT_TRUE(network.LoadConfig("AdNetwork"));
  EXPECT_DOUBLE_EQ(network.Config().LoadDelaySeconds, 0.5);

  InterstitialAd ad(UnitA);
  std::string error;
  ad.OnAdFailedToLoad.Add([&](const std::string& text) { error = text; });
  ad.LoadAd(TestRequest());
  // Five frames of 0.1 s cover the 0.5 s delay from the file. The file sets no error text, so the
  // expected "No fill" is the default one.
  for (int i = 0; i < 5; ++i) engine.Frame(0.1);
  EXPECT_EQ(error, "No fill");

  LogCapture capture;
  EXPECT_FALSE(network.LoadConfig("Broken"));
  EXPECT_FALSE(network.LoadConfig("Missing"));
  // One error for the field of the wrong type and one for the file that does not exist.
  EXPECT_EQ(capture.Errors().size(), 2u);
  EXPECT_DOUBLE_EQ(network.Config().LoadDelaySeconds, 0.5) << "a bad file keeps the configuration in use";
}

TEST(AdRequestBuilderTest, KeepsEachTestDeviceAndKeywordOnceInOrder) {
  // The empty keyword is dropped and repeats keep their first place: racing, empty, cars, racing
  // gives racing, cars. A single test device is enough to make it a test request.
  AdRequest request = AdRequestBuilder()
                          .AddKeyword("racing")
                          .AddTestDevice("SIMULATOR")
                          .AddKeyword("")
                          .AddKeyword("cars")
                          .AddTestDevice("SIMULATOR")
                          .AddKeyword("racing")
                          .Build();
  EXPECT_EQ(request.TestDevices(), std::vector<std::string>{"SIMULATOR"});
  EXPECT_EQ(request.Keywords(), (std::vector<std::string>{"racing", "cars"}));
  EXPECT_TRUE(request.IsTestRequest());
  EXPECT_FALSE(AdRequestBuilder().Build().IsTestRequest());
}

}  // namespace sk::adstest
