#pragma once
// What the audio tests measure: a loopback device that mixes on request, and the
// measurements taken of what it mixed (level per channel, pitch, strength of a frequency).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioVoice.h"

namespace sk::audiotest {

constexpr int Rate = 48000;
constexpr int Left = 0;
constexpr int Right = 1;

// Interleaved stereo as the loopback device mixed it.
struct Recording {
  std::vector<float> Samples;
  int Channels = 2;

  int Frames() const { return static_cast<int>(Samples.size()) / Channels; }
  float Seconds() const { return float(Frames()) / Rate; }

  // The frames of [from, to) seconds; `to` < 0 means to the end.
  std::pair<int, int> Window(float from, float to) const {
    int first = std::clamp(static_cast<int>(from * Rate), 0, Frames());
    int last = to < 0.0f ? Frames() : std::clamp(static_cast<int>(to * Rate), first, Frames());
    return {first, last};
  }

  float Rms(int channel, float from = 0.0f, float to = -1.0f) const {
    auto [first, last] = Window(from, to);
    if (last <= first) return 0.0f;
    double sum = 0.0;
    for (int i = first; i < last; ++i) {
      double s = Samples[size_t(i) * Channels + channel];
      sum += s * s;
    }
    return static_cast<float>(std::sqrt(sum / (last - first)));
  }

  // Both channels together.
  float Level(float from = 0.0f, float to = -1.0f) const {
    float l = Rms(Left, from, to);
    float r = Channels > 1 ? Rms(Right, from, to) : l;
    return std::sqrt(0.5f * (l * l + r * r));
  }

  float Peak() const {
    float peak = 0.0f;
    for (float s : Samples) peak = std::max(peak, std::abs(s));
    return peak;
  }

  // Frequency from the spacing of the first and last upward zero crossing.
  float ZeroCrossingFrequency(int channel, float from, float to) const {
    auto [first, last] = Window(from, to);
    int firstCrossing = -1;
    int lastCrossing = -1;
    int crossings = 0;
    for (int i = first + 1; i < last; ++i) {
      float a = Samples[size_t(i - 1) * Channels + channel];
      float b = Samples[size_t(i) * Channels + channel];
      if (a < 0.0f && b >= 0.0f) {
        if (firstCrossing < 0) firstCrossing = i;
        lastCrossing = i;
        ++crossings;
      }
    }
    if (crossings < 2) return 0.0f;
    return float(crossings - 1) * Rate / float(lastCrossing - firstCrossing);
  }

  // Amplitude of one frequency in the window (Goertzel), about the peak of a sine there.
  float Amplitude(int channel, float frequency, float from, float to) const {
    auto [first, last] = Window(from, to);
    double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / Rate);
    double s1 = 0.0, s2 = 0.0;
    for (int i = first; i < last; ++i) {
      double s0 = Samples[size_t(i) * Channels + channel] + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return static_cast<float>(2.0 * std::sqrt(std::max(0.0, power)) / std::max(1, last - first));
  }
};

// A stereo loopback device at 48 kHz with the listener at the origin, facing +z, y up.
class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Device.OpenLoopback(Rate, true));
    ASSERT_EQ(Device.Backend(), AudioBackend::Loopback);
    Device.SetListenerPosition(Vec3(0.0f));
    Device.SetListenerOrientation(Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 1.0f, 0.0f));
  }

  Recording Render(float seconds) {
    Recording recording;
    recording.Samples.assign(size_t(seconds * Rate) * 2, 0.0f);
    EXPECT_TRUE(Device.RenderSamples(recording.Samples.data(), recording.Frames()));
    return recording;
  }

  std::shared_ptr<AudioClip> Tone(float frequency, float seconds,
                                  ToneGenerator::Shape shape = ToneGenerator::Shape::Sine) {
    ToneGenerator::Recipe recipe;
    recipe.Wave = shape;
    recipe.Frequency = frequency;
    recipe.Seconds = seconds;
    recipe.SampleRate = Rate;
    recipe.Amplitude = 0.5f;
    return AudioClip::FromTone(Device, recipe, "tone");
  }

  AudioDevice Device;
};

}  // namespace sk::audiotest
