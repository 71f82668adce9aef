#include "engine/audio/ToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sk {

namespace {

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
  }
  return 0.0f;
}

}  // namespace

std::vector<float> ToneGenerator::Generate(const Recipe& recipe) {
  if (!(recipe.Frequency > 0.0f) || !(recipe.Seconds > 0.0f) || recipe.SampleRate <= 0 ||
      !std::isfinite(recipe.Frequency) || !std::isfinite(recipe.Seconds)) {
    return {};
  }
  double seconds = recipe.Seconds;
  if (recipe.WholeCycles) {
    double cycles = std::max(1.0, std::round(seconds * recipe.Frequency));
    seconds = cycles / recipe.Frequency;
  }
  const auto frames = static_cast<size_t>(std::max(1.0, std::round(seconds * recipe.SampleRate)));
  const float amplitude =
      std::clamp(std::isfinite(recipe.Amplitude) ? recipe.Amplitude : 0.0f, 0.0f, 1.0f);
  const double fadeFrames = std::isfinite(recipe.FadeSeconds)
                                ? std::max(0.0, double(recipe.FadeSeconds) * recipe.SampleRate)
                                : 0.0;

  std::vector<float> samples(frames);
  const double step = double(recipe.Frequency) / recipe.SampleRate;
  for (size_t i = 0; i < frames; ++i) {
    // Phase from the frame index, not a running sum, so long tones do not drift.
    double cycles = double(i) * step;
    double phase = cycles - std::floor(cycles);
    float gain = amplitude;
    if (fadeFrames > 0.0) {
      double fromEdge = std::min(double(i), double(frames - 1 - i));
      gain *= static_cast<float>(std::min(1.0, fromEdge / fadeFrames));
    }
    samples[i] = gain * WaveAt(recipe.Wave, phase);
  }
  return samples;
}

}  // namespace sk
