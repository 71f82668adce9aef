// Game time, real time, time scale, the frame-time cap and waits kept in integer time.
#include <gtest/gtest.h>

#include "engine/scene/Reflect.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace sktest {

// Counts its calls and notes the frames at which its waits resumed.
class ClockWatcherComponent : public sk::Component {
 public:
  int Updates = 0;
  int FixedUpdates = 0;
  float LastDelta = -1.0f;
  float FixedDelta = -1.0f;
  int64_t GameWaitFrame = -1;
  int64_t RealWaitFrame = -1;
  int64_t NextFrameFrame = -1;

  void Update() override {
    ++Updates;
    LastDelta = sk::Engine::Clock().DeltaTime();
  }
  void FixedUpdate() override {
    ++FixedUpdates;
    FixedDelta = sk::Engine::Clock().DeltaTime();
  }
  sk::Routine WaitGame(float seconds) {
    co_await sk::WaitForSeconds{seconds};
    GameWaitFrame = sk::Engine::Clock().FrameCount();
  }
  sk::Routine WaitReal(float seconds) {
    co_await sk::WaitForSecondsRealtime{seconds};
    RealWaitFrame = sk::Engine::Clock().FrameCount();
  }
  sk::Routine WaitFrame() {
    co_await sk::NextFrame{};
    NextFrameFrame = sk::Engine::Clock().FrameCount();
  }
};

}  // namespace sktest

using namespace sktest;
SK_REGISTER_TYPE(ClockWatcherComponent);

class Clock : public ::testing::Test {
 protected:
  void SetUp() override { watcher = sk::GameObject::Create("Watcher")->AddComponent<ClockWatcherComponent>(); }
  sk::Engine engine;
  ClockWatcherComponent* watcher = nullptr;
  sk::Time& time = engine.Clock();
};

TEST_F(Clock, HalfTimeScaleHalvesGameTimeAndPhysicsSteps) {
  time.SetTimeScale(0.5f);
  watcher->StartRoutine(watcher->WaitGame(0.1f));
  watcher->StartRoutine(watcher->WaitReal(0.1f));
  engine.RunFor(0.4, 0.04);  // 10 frames of 0.04 s real time
  EXPECT_EQ(time.FrameCount(), 10);
  EXPECT_EQ(time.FrameTimeNanos, sk::Time::ToNanos(0.2));
  EXPECT_EQ(time.RealTimeNanos, sk::Time::ToNanos(0.4));
  EXPECT_EQ(time.FixedSteps, 10);
  EXPECT_EQ(watcher->FixedUpdates, 10);
  EXPECT_FLOAT_EQ(watcher->LastDelta, 0.02f);
  EXPECT_FLOAT_EQ(watcher->FixedDelta, 0.02f);  // the step itself does not shrink
  EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 0.04f);
  // 0.1 s of game time take 5 frames now; 0.1 s of real time still 3 (0.12 s).
  EXPECT_EQ(watcher->GameWaitFrame, 5);
  EXPECT_EQ(watcher->RealWaitFrame, 3);
}

TEST_F(Clock, ZeroTimeScalePausesGameTimeButNotFramesOrRealTime) {
  engine.Frame(Step);
  time.SetTimeScale(0.0f);
  const int64_t pausedAt = time.FrameTimeNanos;
  watcher->StartRoutine(watcher->WaitGame(0.05f));
  watcher->StartRoutine(watcher->WaitReal(0.05f));
  watcher->StartRoutine(watcher->WaitFrame());
  engine.RunFor(10 * Step, Step);
  EXPECT_EQ(time.FrameTimeNanos, pausedAt);
  EXPECT_EQ(watcher->FixedUpdates, 1);  // only the one before the pause
  EXPECT_EQ(watcher->Updates, 11);
  EXPECT_FLOAT_EQ(watcher->LastDelta, 0.0f);
  EXPECT_EQ(watcher->NextFrameFrame, 2);
  EXPECT_EQ(watcher->RealWaitFrame, 4);  // 0.02 + 0.05 -> the frame at 0.08 s of real time
  EXPECT_EQ(watcher->GameWaitFrame, -1);

  time.SetTimeScale(1.0f);
  engine.RunFor(3 * Step, Step);
  EXPECT_EQ(watcher->GameWaitFrame, 14);  // 0.05 s of game time after resuming: the third frame
  EXPECT_EQ(watcher->FixedUpdates, 4);
}

TEST_F(Clock, StallFeedsAtMostTheMaximumFrameTime) {
  engine.Frame(5.0);
  EXPECT_EQ(time.UnscaledDeltaNanos, time.MaxDeltaNanos);
  EXPECT_EQ(time.FrameTimeNanos, time.MaxDeltaNanos);
  EXPECT_EQ(time.FixedSteps, time.MaxDeltaNanos / time.FixedStepNanos);  // 16 steps, not 250
  EXPECT_FLOAT_EQ(time.RealtimeSinceStartup(), 5.0f);                    // real time is not capped
  // Negative frame times (a clock going back) count as nothing.
  engine.Frame(-1.0);
  EXPECT_EQ(time.FrameTimeNanos, time.MaxDeltaNanos);
  EXPECT_FLOAT_EQ(time.RealtimeSinceStartup(), 5.0f);
}

TEST_F(Clock, WaitForSecondsResumesOnTheFrameWhereGameTimeReachesIt) {
  // Two seconds at 60 frames a second, started before the first frame: frame 120, not 121.
  watcher->StartRoutine(watcher->WaitGame(2.0f));
  engine.RunFor(119.0 / 60.0, 1.0 / 60.0);
  EXPECT_EQ(time.FrameCount(), 119);
  EXPECT_EQ(watcher->GameWaitFrame, -1);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(watcher->GameWaitFrame, 120);
  EXPECT_FLOAT_EQ(time.GameTime(), 2.0f);

  // Started after frame 120 (game time 2.0): due at 4.0, frame 240.
  watcher->StartRoutine(watcher->WaitGame(2.0f));
  engine.RunFor(120.0 / 60.0, 1.0 / 60.0);
  EXPECT_EQ(watcher->GameWaitFrame, 240);
  // Physics steps of 0.02 s kept pace exactly: 4 s are 200 steps.
  EXPECT_EQ(time.FixedSteps, 200);
}
