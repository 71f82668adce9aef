/*
 * Follows the rewarded video from load to close: watched to the end, skipped, clicked, failed,
 * requested again from its own handler, and without a network. All callers share one object, which
 * the network holds, and each LoadAd names the ad unit to use. A showing reports Opening and
 * Started together, then the reward if the video runs its 3 s, and Closed last. Without a window
 * the configuration decides whether the viewer stays; with one, the test plays the viewer by
 * clicking.
 */
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "engine/core/Log.h"

namespace sk::adstest {

using RewardedVideoTest = AdsTest;

TEST_F(RewardedVideoTest, TheSharedObjectIsTheSameEveryTime) {
  auto first = RewardedVideo::Instance();
  ASSERT_TRUE(first);
  // Callers have to get one object, as handlers added through one pointer must hear of a load
  // asked for through another.
  EXPECT_EQ(RewardedVideo::Instance(), first);
  EXPECT_EQ(Network->SharedRewardedVideo(), first);
}

// One way a showing without a window can end. The reward appears in Expected just when the video
// was watched to the end.
struct EndingCase {
  const char* Name;
  bool Completes;
  int FramesOnScreen;  // 0.1 s frames from Show to the closed notification
  std::vector<std::string> Expected;
};

class RewardedVideoEndingTest : public AdsTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RewardedVideoEndingTest, HeadlessTheViewerWatchesToTheEndOrSkips) {
  const EndingCase& c = GetParam();
  Config->RewardedVideoCompletes = c.Completes;
  auto video = RewardedVideo::Instance();
  Recorder recorder;
  recorder.Watch(*video);
  video->LoadAd(AdRequest(), UnitB);
  RunSeconds(1.0);
  ASSERT_TRUE(video->IsLoaded());
  video->Show();
  const int64_t shownIn = FrameNow();
  EXPECT_FALSE(video->IsLoaded());
  EXPECT_EQ(Network->Overlay().Kind(), AdKind::RewardedVideo);
  // Stops one frame short, so that the next one has to bring the close and not an earlier one.
  Frames(c.FramesOnScreen - 1);
  EXPECT_EQ(recorder.FrameOf("Closed"), -1);
  EXPECT_TRUE(Network->Overlay().Visible());
  Frames(1);
  EXPECT_EQ(recorder.Seen, c.Expected);
  // Opening and Started share a frame; their order shows in Seen alone.
  EXPECT_EQ(recorder.FrameOf("Opening"), shownIn + 1);
  EXPECT_EQ(recorder.FrameOf("Started"), shownIn + 1);
  EXPECT_EQ(recorder.FrameOf("Closed"), shownIn + c.FramesOnScreen);
  EXPECT_FALSE(Network->Overlay().Visible());
  Frames(40);
  EXPECT_EQ(recorder.Seen, c.Expected) << "nothing after closed";
}

// A completed video takes RewardedVideoSeconds, 3 s or 30 frames, and a skipped one
// RewardedSkipSeconds, 1 s or 10 frames. The reward is noted before Closed though both arrive in
// frame 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedVideoEndingTest,
    ::testing::Values(
        EndingCase{"Completed", true, 30, {"Loaded", "Opening", "Started", "Rewarded:Coins:50", "Closed"}},
        EndingCase{"Skipped", false, 10, {"Loaded", "Opening", "Started", "Closed"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RewardedVideoTest, WithAWindowClosingBeforeTheEndSkipsTheReward) {
  Network->SetWindowShown(true);
  Config->RewardedVideoCompletes = true;  // headless only: the player decides here
  auto video = RewardedVideo::Instance();
  Recorder recorder;
  recorder.Watch(*video);
  video->LoadAd(AdRequest(), UnitB);
  RunSeconds(1.0);
  video->Show();
  RunSeconds(1.0);
  EXPECT_TRUE(Network->Overlay().CloseEnabled()) << "a video can be closed at any time";
  // 1 s of the 3 s has been watched.
  EXPECT_EQ(Network->Overlay().CountdownText(), "Reward in 2 s");
  EXPECT_TRUE(ClickClose());
  // Runs past the moment the reward would have been due, to show that closing early cancels it for
  // good.
  Frames(40);
  EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"Loaded", "Opening", "Started", "Closed"}));
}

TEST_F(RewardedVideoTest, WithAWindowTheRewardComesAtTheEndAndClosedWhenThePlayerCloses) {
  Network->SetWindowShown(true);
  auto video = RewardedVideo::Instance();
  Recorder recorder;
  recorder.Watch(*video);
  video->LoadAd(AdRequest(), UnitB);
  RunSeconds(1.0);
  video->Show();
  const int64_t shownIn = FrameNow();
  // 5 s is longer than the 3 s video. The reward comes at frame 30 by itself, but the overlay
  // stays up until it is clicked.
  RunSeconds(5.0);
  EXPECT_EQ(recorder.FrameOf("Rewarded:Coins:50"), shownIn + 30);
  EXPECT_EQ(recorder.FrameOf("Closed"), -1);
  EXPECT_EQ(Network->Overlay().CountdownText(), "Reward earned");
  EXPECT_TRUE(ClickClose());
  Frames(1);
  EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"Loaded", "Opening", "Started", "Rewarded:Coins:50", "Closed"}));
}

TEST_F(RewardedVideoTest, AClickOnThePanelFollowsTheAdvertOutOnceAShowing) {
  Network->SetWindowShown(true);
  auto video = RewardedVideo::Instance();
  Recorder recorder;
  recorder.Watch(*video);
  video->LoadAd(AdRequest(), UnitB);
  RunSeconds(1.0);
  video->Show();
  Frames(1);
  // The middle of the 1920 by 1080 reference screen, away from the close button. Both clicks are
  // taken, yet LeftApplication may be reported once in a showing.
  EXPECT_TRUE(Network->Overlay().Click(960.0f, 540.0f));
  EXPECT_TRUE(Network->Overlay().Click(960.0f, 540.0f));
  Frames(1);
  EXPECT_TRUE(Network->Overlay().Visible()) << "following the advert does not close it";
  ClickClose();
  Frames(1);
  EXPECT_EQ(recorder.Seen, (std::vector<std::string>{"Loaded", "Opening", "Started", "LeftApplication", "Closed"}));
}

TEST_F(RewardedVideoTest, TheNextVideoCanBeRequestedFromTheClosedHandler) {
  auto video = RewardedVideo::Instance();
  int loaded = 0;
  video->OnAdLoaded.Add([&] { ++loaded; });
  // The handler runs while Closed is being delivered, so the video must already be free to load
  // again by then, or this request would be refused.
  video->OnAdClosed.Add([&] { video->LoadAd(AdRequest(), UnitA); });
  video->LoadAd(AdRequest(), UnitB);
  RunSeconds(1.0);
  video->Show();
  RunSeconds(3.0);
  EXPECT_EQ(loaded, 1);
  // The new load began in the frame that closed the video and has its whole 1 s delay ahead, so it
  // is ready ten frames later.
  EXPECT_FALSE(video->IsLoaded());
  RunSeconds(1.0);
  EXPECT_EQ(loaded, 2);
  EXPECT_TRUE(video->IsLoaded());
  EXPECT_EQ(video->AdUnitId(), UnitA);
}

TEST_F(RewardedVideoTest, ShowBeforeLoadedDoesNothingAndAFailedLoadSaysWhy) {
  LogCapture capture;
  Config->LoadsFail = true;
  Config->LoadErrorText = "Timeout";
  auto video = RewardedVideo::Instance();
  Recorder recorder;
  recorder.Watch(*video);
  // No LoadAd has named an ad unit yet, which is why the log line has a placeholder where the id
  // would stand.
  video->Show();
  EXPECT_TRUE(capture.Contains("[no ad unit id] Show ignored: the rewarded video has not loaded"));
  video->LoadAd(AdRequest(), UnitB);
  RunSeconds(1.0);
  // After a failed load there is nothing to show. The failure reaches the game as a notification
  // and is not logged as an error.
  video->Show();
  RunSeconds(5.0);
  EXPECT_EQ(recorder.Seen, std::vector<std::string>{"FailedToLoad:Timeout"});
  EXPECT_FALSE(Network->Overlay().Visible());
  EXPECT_TRUE(capture.Errors().empty());
}

TEST(RewardedVideoWithoutNetworkTest, InstanceReportsTheMissingNetworkAndNeverLoads) {
  Engine engine;
  LogCapture capture;
  auto video = RewardedVideo::Instance();
  // Instance hands out a usable object even without a network, so a caller can add handlers and
  // call LoadAd without a null check; both calls leave a message in the log.
  ASSERT_TRUE(video);
  video->LoadAd(AdRequest(), UnitA);
  // A single frame of 5 s, longer than the default load delay of 1 s.
  engine.Frame(5.0);
  EXPECT_FALSE(video->IsLoaded());
  EXPECT_TRUE(capture.Contains("RewardedVideo::Instance: no advert network is running"));
  EXPECT_TRUE(capture.Contains("[" + UnitA + "] LoadAd: no advert network is running"));
}

}  // namespace sk::adstest
