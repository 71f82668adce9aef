#pragma once
// Game time, frame time, the physics step and real time. Game time is kept in integer
// nanoseconds so that waits compare exactly (summing 1/60 s in a float drifts a frame).
#include <cstdint>

namespace sk {

class Time {
 public:
  static constexpr int64_t NanosPerSecond = 1'000'000'000;
  static int64_t ToNanos(double seconds);
  static double ToSeconds(int64_t nanos) { return static_cast<double>(nanos) / NanosPerSecond; }

  // Seconds of game time since the start: during a physics step the time of that step,
  // otherwise the time of the current frame.
  float GameTime() const { return static_cast<float>(GameTimeAsDouble()); }
  // The same in double: exact to the nanosecond for days of play, where the float steps by
  // milliseconds after a day. Durations summed over a long session are taken from this one.
  double GameTimeAsDouble() const { return ToSeconds(InFixedStep ? FixedTimeNanos : FrameTimeNanos); }
  // Scaled seconds of this frame (or the physics step inside a physics step).
  float DeltaTime() const { return InFixedStep ? FixedDeltaTime() : static_cast<float>(ToSeconds(DeltaNanos)); }
  // Unscaled seconds of this frame.
  float UnscaledDeltaTime() const { return static_cast<float>(ToSeconds(UnscaledDeltaNanos)); }
  float FixedDeltaTime() const { return static_cast<float>(ToSeconds(FixedStepNanos)); }
  void SetFixedDeltaTime(float seconds) { FixedStepNanos = ToNanos(seconds); }
  // Seconds since start-up, not scaled and not paused.
  float RealtimeSinceStartup() const { return static_cast<float>(ToSeconds(RealTimeNanos)); }
  float TimeScale() const { return Scale; }
  // Clamped to [0, 100]; 0 pauses game time.
  void SetTimeScale(float scale);
  int64_t FrameCount() const { return Frames; }

  // State, written by the engine loop.
  int64_t FrameTimeNanos = 0;      // game time at the start of the current frame
  int64_t FixedTimeNanos = 0;      // game time of the last physics step
  int64_t DeltaNanos = 0;          // scaled length of the current frame
  int64_t UnscaledDeltaNanos = 0;  // unscaled length of the current frame
  int64_t RealTimeNanos = 0;       // unscaled time since start-up
  int64_t FixedStepNanos = 20'000'000;
  int64_t MaxDeltaNanos = 333'333'333;  // a stall never feeds more than this into one frame
  int64_t FixedAccumulatorNanos = 0;
  int64_t Frames = 0;
  int64_t FixedSteps = 0;
  float Scale = 1.0f;
  bool InFixedStep = false;
};

}  // namespace sk
