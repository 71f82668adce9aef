#include "engine/audio/ToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/SoundSynth.h"
#include "engine/core/Random.h"

namespace sk {

namespace {

// The noise is the same on every run: its generator always starts from this seed.
constexpr uint64_t NoiseSeed = 0x77'1D'5E'ED'00'00'00'01ull;

// One period of the wave at phase 0..1, peak 1.
float WaveAt(ToneGenerator::Shape shape, double phase) {
  switch (shape) {
    case ToneGenerator::Shape::Sine:
      return static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
    case ToneGenerator::Shape::Saw:
      // Rises from 0 to 1, drops to -1 at the half period and rises back to 0, so the saw
      // starts at zero like the sine (no click on the first sample).
      return static_cast<float>(phase < 0.5 ? 2.0 * phase : 2.0 * phase - 2.0);
    case ToneGenerator::Shape::Square:
      return phase < 0.5 ? 1.0f : -1.0f;
    case ToneGenerator::Shape::Triangle:
      if (phase < 0.25) return static_cast<float>(4.0 * phase);
      if (phase < 0.75) return static_cast<float>(2.0 - 4.0 * phase);
      return static_cast<float>(4.0 * phase - 4.0);
    default:
      break;  // Noise is not periodic (LoopingNoise makes it); effects are SoundSynth's
  }
  return 0.0f;
}

// `frames` samples of white noise through a one-pole low-pass at `corner` Hz, peak 1. The
// filter runs on for a short blend beyond the end, and that continuation is cross-faded into
// the start (equal power, as the two parts are unrelated), so the sample after the last one,
// played in a loop, is the filter's own next sample.
std::vector<float> LoopingNoise(size_t frames, double corner, int sampleRate) {
  const size_t blend = std::min(frames / 4, static_cast<size_t>(sampleRate / 20));
  const double pull = 1.0 - std::exp(-2.0 * std::numbers::pi * corner / sampleRate);
  Random random(NoiseSeed);
  double level = 0.0;
  // Let the filter settle first (five time constants, at most a second), so the start is no
  // quieter than the rest.
  const int settle = static_cast<int>(std::min(std::ceil(5.0 / pull), double(sampleRate)));
  for (int i = 0; i < settle; ++i) level += pull * (random.Range(-1.0f, 1.0f) - level);
  std::vector<float> run(frames + blend);
  for (float& sample : run) {
    level += pull * (random.Range(-1.0f, 1.0f) - level);
    sample = static_cast<float>(level);
  }
  std::vector<float> samples(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(frames));
  for (size_t i = 0; i < blend; ++i) {
    const double w = double(i) / double(blend);
    samples[i] = static_cast<float>(std::sqrt(w) * run[i] + std::sqrt(1.0 - w) * run[frames + i]);
  }
  float peak = 0.0f;
  for (float sample : samples) peak = std::max(peak, std::abs(sample));
  if (peak > 0.0f)
    for (float& sample : samples) sample /= peak;
  return samples;
}

}  // namespace

namespace {

bool Usable(const ToneGenerator::Recipe& recipe) {
  return recipe.Frequency > 0.0f && recipe.Seconds > 0.0f && recipe.SampleRate > 0 && std::isfinite(recipe.Frequency) &&
         std::isfinite(recipe.Seconds);
}

// The plain shapes' length: the recipe's, or whole periods of it for a seamless loop.
size_t PlainFrames(const ToneGenerator::Recipe& recipe) {
  double seconds = recipe.Seconds;
  if (recipe.WholeCycles && recipe.Wave != ToneGenerator::Shape::Noise) {
    double cycles = std::max(1.0, std::round(seconds * recipe.Frequency));
    seconds = cycles / recipe.Frequency;
  }
  return static_cast<size_t>(std::max(1.0, std::round(seconds * recipe.SampleRate)));
}

}  // namespace

size_t ToneGenerator::FrameCount(const Recipe& recipe) {
  if (!Usable(recipe)) return 0;
  if (SoundSynth::IsEffect(recipe.Wave)) return SoundSynth::FrameCount(recipe);
  return PlainFrames(recipe);
}

std::vector<float> ToneGenerator::Generate(const Recipe& recipe) {
  if (!Usable(recipe)) return {};
  if (SoundSynth::IsEffect(recipe.Wave)) return SoundSynth::Generate(recipe);
  const bool noise = recipe.Wave == Shape::Noise;
  const size_t frames = PlainFrames(recipe);
  const float amplitude = std::clamp(std::isfinite(recipe.Amplitude) ? recipe.Amplitude : 0.0f, 0.0f, 1.0f);
  const double fadeFrames =
      std::isfinite(recipe.FadeSeconds) ? std::max(0.0, double(recipe.FadeSeconds) * recipe.SampleRate) : 0.0;

  std::vector<float> samples =
      noise ? LoopingNoise(frames, recipe.Frequency, recipe.SampleRate) : std::vector<float>(frames);
  const double step = double(recipe.Frequency) / recipe.SampleRate;
  for (size_t i = 0; i < frames; ++i) {
    float gain = amplitude;
    if (fadeFrames > 0.0) {
      double fromEdge = std::min(double(i), double(frames - 1 - i));
      gain *= static_cast<float>(std::min(1.0, fromEdge / fadeFrames));
    }
    if (noise) {
      samples[i] *= gain;
    } else {
      // Phase from the frame index, not a running sum, so long tones do not drift.
      double cycles = double(i) * step;
      samples[i] = gain * WaveAt(recipe.Wave, cycles - std::floor(cycles));
    }
  }
  return samples;
}

}  // namespace sk
