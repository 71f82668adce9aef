/*
 * Follows interstitial adverts through their life: load, show, close and destroy, with failures,
 * several adverts at once and no network at all. Time moves only when a test runs frames, so with
 * the fixture's 1 s load delay and 2 s display a load takes ten frames of 0.1 s and a showing
 * twenty. Notifications are queued and delivered at the start of a later frame, never inside the
 * call that caused them, and many tests check the state both before and after that frame. Without
 * a window an advert closes by itself; with one it waits for a click.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "AdsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace sk::adstest {

namespace {

// Notes, in its Update, how many loaded notifications the advert it watches has had: shows
// whether a notification reached the game before or after the frame's Update.
class LoadedCountProbe : public Component {
 public:
  // Adds one entry a frame, so the index of an entry tells which frame it was taken in.
  void Update() override { CountsSeenInUpdate.push_back(*Count); }
  // Has to be set before the first frame, since Update reads through it unchecked, and what it
  // points to must live as long as frames run.
  const int* Count = nullptr;
  std::vector<int> CountsSeenInUpdate;
};

}  // namespace

using InterstitialAdTest = AdsTest;

TEST_F(InterstitialAdTest, LoadCompletesAfterTheRealTimeDelayAndIsDeliveredAtTheStartOfAFrame) {
  InterstitialAd ad(UnitA);
  int loaded = 0;
  std::thread::id handlerThread;
  ad.OnAdLoaded.Add([&] {
    ++loaded;
    // Kept to show that the handler runs on the thread that drives the frames, so game code needs
    // no locking in it.
    handlerThread = std::this_thread::get_id();
  });
  auto probeObject = GameObject::Create("Probe");
  auto* probe = probeObject->AddComponent<LoadedCountProbe>();
  probe->Count = &loaded;

  ad.LoadAd(TestRequest());
  EXPECT_EQ(loaded, 0) << "a load never reports inside LoadAd";
  EXPECT_FALSE(ad.IsLoaded());

  Frames(9);  // 0.9 s of the 1 s delay
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(ad.IsLoaded());
  Frames(1);
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(ad.IsLoaded());
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
  // The frame that completed the load had it delivered before its Update ran.
  ASSERT_EQ(probe->CountsSeenInUpdate.size(), 10u);
  // Entry 8 belongs to the ninth frame, at 0.9 s, and entry 9 to the tenth. A delivery after
  // Update would leave entry 9 at 0 as well.
  EXPECT_EQ(probe->CountsSeenInUpdate[8], 0);
  EXPECT_EQ(probe->CountsSeenInUpdate[9], 1);

  Frames(20);
  EXPECT_EQ(loaded, 1) << "one load, one notification";
}

TEST_F(InterstitialAdTest, AZeroDelayStillWaitsForTheNextFrame) {
  // Without this rule a handler could run before LoadAd has returned to its caller.
  Config->LoadDelaySeconds = 0.0;
  InterstitialAd ad(UnitA);
  Recorder recorder;
  recorder.Watch(ad);
  ad.LoadAd(TestRequest());
  EXPECT_TRUE(recorder.Seen.empty());
  EXPECT_FALSE(ad.IsLoaded());
  Frames(1);
  EXPECT_EQ(recorder.Seen, std::vector<std::string>{"Loaded"});
}

TEST_F(InterstitialAdTest, DelaysRunOnRealTimeThroughAPausedGame) {
  // A time scale of zero holds game time still, while each frame still brings 0.1 s of real time.
  // Ten frames therefore finish the load with GameTime at 0.
  Engine::Clock().SetTimeScale(0.0f);
  InterstitialAd ad(UnitA);
  ad.LoadAd(TestRequest());
  Frames(10);
  EXPECT_TRUE(ad.IsLoaded());
  EXPECT_EQ(Engine::Clock().GameTime(), 0.0f);
}

// One configured outcome and the single notification it must lead to, written the way Recorder
// notes it.
struct LoadCase {
  const char* Name;
  std::string Unit;
  bool LoadsFail;
  std::string ErrorText;
  std::string Expected;
};

// AdsTest is already a gtest Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class InterstitialLoadResultTest : public AdsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(InterstitialLoadResultTest, ReportsTheConfiguredResultAfterTheDelay) {
  const LoadCase& c = GetParam();
  Config->LoadsFail = c.LoadsFail;
  Config->LoadErrorText = c.ErrorText;
  InterstitialAd ad(c.Unit);
  Recorder recorder;
  recorder.Watch(ad);
  ad.LoadAd(TestRequest());
  // Failures keep to the delay as well: nothing may be reported at 0.9 s, whatever the result will
  // be.
  Frames(9);
  EXPECT_TRUE(recorder.Seen.empty());
  Frames(1);
  EXPECT_EQ(recorder.Seen, std::vector<std::string>{c.Expected});
  EXPECT_EQ(ad.IsLoaded(), c.Expected == "Loaded");
}

// The last case fails though LoadsFail is false, because an empty ad unit id is refused with its
// own text. The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialLoadResultTest,
    ::testing::Values(LoadCase{"Succeeds", UnitA, false, "No fill", "Loaded"},
                      LoadCase{"FailsWithTheDefaultText", UnitA, true, "No fill", "FailedToLoad:No fill"},
                      LoadCase{"FailsWithItsOwnText", UnitA, true, "Network error", "FailedToLoad:Network error"},
                      LoadCase{"WithoutAnAdUnitId", "", false, "No fill",
                               "FailedToLoad:Invalid request: no ad unit id"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(InterstitialAdTest, AFailedAdvertCanBeLoadedAgain) {
  Config->LoadsFail = true;
  InterstitialAd ad(UnitA);
  Recorder recorder;
  recorder.Watch(ad);
  ad.LoadAd(TestRequest());
  RunSeconds(1.0);
  // The failure has been delivered by now, so the advert is idle again and the second LoadAd
  // starts a new load with a full delay.
  Config->LoadsFail = false;
  ad.LoadAd(TestRequest());
  RunSeconds(1.0);
  EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"FailedToLoad:No fill", "Loaded"}));
  EXPECT_TRUE(ad.IsLoaded());
}

TEST_F(InterstitialAdTest, LoadingAgainWhileLoadingIsIgnoredAndWhileLoadedReportsLoadedAgain) {
  LogCapture capture;
  InterstitialAd ad(UnitA);
  Recorder recorder;
  recorder.Watch(ad);
  ad.LoadAd(TestRequest());
  Frames(5);
  // Asked for at 0.5 s. Had it restarted the delay, the load would end at 1.5 s and the check
  // after five more frames would find nothing.
  ad.LoadAd(TestRequest());  // does not restart the delay
  EXPECT_TRUE(capture.Contains("is already loading"));
  Frames(5);
  EXPECT_EQ(recorder.Seen, std::vector<std::string>{"Loaded"});
  // A loaded advert stays loaded and reports again in the next frame, without waiting for the 1 s
  // delay.
  ad.LoadAd(TestRequest());
  EXPECT_TRUE(ad.IsLoaded());
  Frames(1);
  EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"Loaded", "Loaded"}));
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(InterstitialAdTest, ShowBeforeLoadedDoesNothingAndSaysSo) {
  LogCapture capture;
  InterstitialAd ad(UnitA);
  Recorder recorder;
  recorder.Watch(ad);
  // Called once before any load and once halfway through one, which accounts for the two info
  // lines counted below.
  ad.Show();
  ad.LoadAd(TestRequest());
  Frames(5);
  ad.Show();
  // The load ends during these frames. An earlier Show is not remembered, so the advert loads but
  // does not appear.
  Frames(20);
  EXPECT_FALSE(Network->Overlay().Visible());
  EXPECT_EQ(recorder.Seen, std::vector<std::string>{"Loaded"});
  int infoLines = 0;
  for (const LogLine& line : capture.Lines())
    if (line.Text == "[" + UnitA + "] Show ignored: the interstitial has not loaded") {
      EXPECT_EQ(line.Level, LogLevel::Info);
      ++infoLines;
    }
  EXPECT_EQ(infoLines, 2);
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(InterstitialAdTest, HeadlessShowOpensThenClosesByItselfAfterItsDuration) {
  Recorder recorder;
  auto ad = LoadedInterstitial(UnitA, &recorder);
  ad->Show();
  // Show runs between two frames, so this is the number of the last finished frame; Opening is due
  // in the one after it.
  const int64_t shownIn = FrameNow();
  EXPECT_FALSE(ad->IsLoaded()) << "a shown advert is used up";
  EXPECT_TRUE(Network->Overlay().Visible());
  EXPECT_EQ(recorder.Seen, std::vector<std::string>{"Loaded"}) << "opening is not reported inside Show";

  Frames(1);
  EXPECT_EQ(recorder.FrameOf("Opening"), shownIn + 1);
  Frames(18);  // 1.9 s of the 2 s on screen
  EXPECT_TRUE(Network->Overlay().Visible());
  EXPECT_EQ(recorder.FrameOf("Closed"), -1);
  // 19 frames leave 0.1 s, which is shown as 1.
  EXPECT_EQ(Network->Overlay().CountdownSeconds(), 1);
  // The twentieth frame completes the 2 s: the overlay goes and Closed is delivered within the
  // same frame.
  Frames(1);
  EXPECT_FALSE(Network->Overlay().Visible());
  EXPECT_FALSE(Network->IsShowingAd());
  EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"Loaded", "Opening", "Closed"}));
  EXPECT_EQ(recorder.FrameOf("Closed"), shownIn + 20);
  ad->Show();  // used up: nothing more
  Frames(30);
  EXPECT_EQ(recorder.Seen.size(), 3u);
}

TEST_F(InterstitialAdTest, WithAWindowOnlyTheCloseButtonClosesItAndOnlyOnceTheCountdownHasRunOut) {
  // With a window there is a player to do the closing, so the end of the countdown unlocks the
  // button and does not close the advert.
  Network->SetWindowShown(true);
  Recorder recorder;
  auto ad = LoadedInterstitial(UnitA, &recorder);
  ad->Show();
  Frames(10);  // 1 s of the 2 s countdown
  EXPECT_FALSE(Network->Overlay().CloseEnabled());
  EXPECT_TRUE(ClickClose()) << "the advert takes the click even while closing is locked";
  EXPECT_TRUE(Network->Overlay().Click(100.0f, 900.0f));
  // Gives any effect of the two clicks a frame to show itself before the overlay is checked.
  Frames(1);
  EXPECT_TRUE(Network->Overlay().Visible());

  // 41 frames in all, or 4.1 s against a countdown of 2 s.
  Frames(30);  // well past the countdown: no window advert closes by itself
  EXPECT_TRUE(Network->Overlay().Visible());
  EXPECT_TRUE(Network->Overlay().CloseEnabled());
  EXPECT_EQ(recorder.FrameOf("Closed"), -1);

  EXPECT_TRUE(ClickClose());
  // The overlay hides at once, inside the click; the notification alone waits for the frame.
  EXPECT_FALSE(Network->Overlay().Visible());
  EXPECT_EQ(recorder.FrameOf("Closed"), -1) << "closed is reported in the next frame, not inside the click";
  Frames(1);
  EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"Loaded", "Opening", "Closed"}));
  EXPECT_FALSE(Network->Overlay().Click(10.0f, 10.0f)) << "a hidden overlay takes no clicks";
}

TEST_F(InterstitialAdTest, DestroyWhileLoadingDropsTheLoad) {
  InterstitialAd ad(UnitA);
  Recorder recorder;
  recorder.Watch(ad);
  ad.LoadAd(TestRequest());
  Frames(5);
  ad.Destroy();
  // 2.5 s since LoadAd, well past the 1 s delay, so a load that was still alive would have
  // reported.
  Frames(20);
  EXPECT_TRUE(recorder.Seen.empty());
  EXPECT_FALSE(ad.IsLoaded());
  EXPECT_TRUE(ad.IsDestroyed());
}

TEST_F(InterstitialAdTest, DestroyDropsNotificationsAlreadyQueuedAndTakesTheAdvertOffScreen) {
  LogCapture capture;
  Recorder recorder;
  auto ad = LoadedInterstitial(UnitA, &recorder);
  ad->Show();  // opening is queued for the next frame
  ad->Destroy();
  EXPECT_FALSE(Network->Overlay().Visible());
  // Destroy takes the queued Opening out of the network's queue, so no handler is called for an
  // advert the game has given up.
  EXPECT_EQ(Network->PendingNotifications(), 0u);
  ad->Destroy();  // twice is harmless
  // A destroyed advert ignores both calls without logging an error, and 40 frames would be enough
  // for a whole load and showing.
  ad->LoadAd(TestRequest());
  ad->Show();
  Frames(40);
  EXPECT_EQ(recorder.Seen, std::vector<std::string>{"Loaded"});
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_TRUE(capture.Errors().empty());
  ad.reset();  // the destructor destroys once more
  Frames(1);
}

TEST_F(InterstitialAdTest, AHandlerMayDeleteItsAdvertAndLaterListenersOfItAreNotCalled) {
  // The game's own cycle: when the advert closes, drop it and ask for a fresh one.
  auto ad = LoadedInterstitial(UnitA);
  int laterListener = 0;
  std::unique_ptr<InterstitialAd> next;
  // The handler goes on using its captures after ad.reset(), so the event must keep the running
  // handler alive while its advert is deleted. Once it returns, the listeners after it must be
  // skipped, as their advert is gone.
  ad->OnAdClosed.Add([&] {
    ad.reset();
    next = std::make_unique<InterstitialAd>(UnitB);
    next->LoadAd(TestRequest());
  });
  ad->OnAdClosed.Add([&] { ++laterListener; });
  ad->Show();
  // 21 frames. Closed arrives in the twentieth, where the handler asks for the next advert, so the
  // ten frames run later are enough to load it.
  RunSeconds(2.1);
  EXPECT_FALSE(ad);
  EXPECT_EQ(laterListener, 0);
  ASSERT_TRUE(next);
  RunSeconds(1.0);
  EXPECT_TRUE(next->IsLoaded());
}

TEST_F(InterstitialAdTest, AThrowingHandlerIsLoggedAndTheOthersStillHearTheirNews) {
  LogCapture capture;
  InterstitialAd first(UnitA);
  InterstitialAd second(UnitB);
  // Both loads end in the same frame and first was requested first, so the exception comes with
  // second's news still to be delivered.
  first.OnAdLoaded.Add([] { throw std::runtime_error("boom"); });
  bool secondLoaded = false;
  second.OnAdLoaded.Add([&] { secondLoaded = true; });
  first.LoadAd(TestRequest());
  second.LoadAd(TestRequest());
  RunSeconds(1.0);
  EXPECT_TRUE(secondLoaded);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("boom"), std::string::npos);
  // The error names the ad unit as well as the exception's text, to tell which advert's handler
  // threw.
  EXPECT_NE(capture.Errors()[0].find(UnitA), std::string::npos);
}

TEST_F(InterstitialAdTest, SeveralAdvertsKeepTheirOwnStatesAndOnlyOneIsOnScreen) {
  LogCapture capture;
  Recorder recorderA, recorderB, recorderVideo;
  InterstitialAd a(UnitA);
  InterstitialAd b(UnitB);
  auto video = RewardedVideo::Instance();
  recorderA.Watch(a);
  recorderB.Watch(b);
  recorderVideo.Watch(*video);

  a.LoadAd(TestRequest());
  Frames(5);
  // Requested 0.5 s after a, so b and the video finish at 1.5 s, when a has been on screen for
  // five frames.
  b.LoadAd(TestRequest());
  video->LoadAd(AdRequest(), UnitB);
  Frames(5);
  EXPECT_TRUE(a.IsLoaded());
  EXPECT_FALSE(b.IsLoaded());
  EXPECT_FALSE(video->IsLoaded());

  a.Show();
  Frames(5);  // b and the video finish loading while a is on screen
  EXPECT_TRUE(b.IsLoaded());
  EXPECT_TRUE(video->IsLoaded());
  b.Show();
  video->Show();
  EXPECT_TRUE(capture.Contains("[" + UnitB + "] Show ignored: another advert is on screen"));
  // A refused Show does not use the advert up, so b can be shown later without another load.
  EXPECT_TRUE(b.IsLoaded());
  EXPECT_TRUE(video->IsLoaded());

  // With the five frames before, this makes 20, just the 2 s that a stays on screen. Only then can
  // b be shown.
  RunSeconds(1.5);  // a closes after its 2 s
  EXPECT_EQ(recorderA.Seen, (std::vector<std::string>{"Loaded", "Opening", "Closed"}));
  EXPECT_EQ(recorderB.Seen, std::vector<std::string>{"Loaded"});
  EXPECT_EQ(recorderVideo.Seen, std::vector<std::string>{"Loaded"});

  b.Show();
  RunSeconds(2.1);
  EXPECT_EQ(recorderB.Seen, (std::vector<std::string>{"Loaded", "Opening", "Closed"}));
  EXPECT_EQ(recorderA.Seen.size(), 3u);
  EXPECT_TRUE(video->IsLoaded()) << "still waiting for its own showing";
  EXPECT_EQ(recorderVideo.Seen, std::vector<std::string>{"Loaded"});
}

TEST_F(InterstitialAdTest, TheOverlaySaysWhatWasRequested) {
  auto ad = std::make_unique<InterstitialAd>(UnitA);
  ad->LoadAd(AdRequestBuilder().AddTestDevice("SIMULATOR").AddKeyword("racing").AddKeyword("cars").Build());
  RunSeconds(1.0);
  ad->Show();
  EXPECT_EQ(Network->Overlay().Title(), "Test advert");
  EXPECT_EQ(Network->Overlay().Detail(), "Ad unit " + UnitA + " - racing, cars");
  // Lets the first advert leave the screen; otherwise the Show of the second would be refused and
  // the title would stay as it was.
  RunSeconds(2.0);

  InterstitialAd live(UnitB);
  // A request without a test device, hence the plain title.
  live.LoadAd(AdRequest());
  RunSeconds(1.0);
  live.Show();
  EXPECT_EQ(Network->Overlay().Title(), "Advert");
}

TEST(InterstitialAdWithoutNetworkTest, RefusesToLoadWithAnErrorAndOutlivesTheEngineSafely) {
  // Declared outside the engine's block so that it outlives both the engine and the network.
  std::unique_ptr<InterstitialAd> survivor;
  {
    Engine engine;
    {
      // This block ends the capture before the network is added, so the one error counted is that
      // of the orphan.
      LogCapture capture;
      InterstitialAd orphan(UnitA);
      orphan.LoadAd(TestRequest());
      engine.Frame(1.0);
      EXPECT_FALSE(orphan.IsLoaded());
      ASSERT_EQ(capture.Errors().size(), 1u);
      EXPECT_EQ(capture.Errors()[0], "[" + UnitA + "] LoadAd: no advert network is running");
    }
    engine.AddModule<AdNetwork>();
    survivor = std::make_unique<InterstitialAd>(UnitA);
    survivor->LoadAd(TestRequest());
    // Half of the default 1 s delay, so the engine goes away with the load still pending.
    engine.Frame(0.5);
  }
  // The network went with its engine: the handle still answers and reports nothing.
  EXPECT_FALSE(survivor->IsLoaded());
  survivor->Show();
  survivor->Destroy();
  EXPECT_TRUE(survivor->IsDestroyed());
}

}  // namespace sk::adstest
