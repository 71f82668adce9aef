#pragma once
// Synthesised tones: the raw material of the game's generated sounds (engine hum, beeps,
// wind, test signals). Pure computation, no audio device needed, so build-time tools can use it.
#include <cstddef>
#include <vector>

namespace sk {

class ToneGenerator {
 public:
  // Noise is white noise through a low-pass filter whose corner is the recipe's Frequency:
  // a rush of air or a hiss rather than a pitch. It is the same for the same recipe, and its
  // end is blended into its start so it always loops without a seam.
  // The shapes from Motor on are the game's effect sounds, layered recipes that SoundSynth
  // describes (an engine, a tyre, a crash...).
  enum class Shape {
    Sine,
    Saw,
    Square,
    Triangle,
    Noise,
    Motor,
    Whine,
    Blow,
    Pop,
    Rumble,
    Squeal,
    Grit,
    Swish,
    Knock,
    Crunch,
    Shatter,
    Scrape
  };

  struct Recipe {
    Shape Wave = Shape::Sine;
    float Frequency = 440.0f;  // Hz (Noise: the filter's corner); must be above 0
    float Seconds = 1.0f;      // length; must be above 0
    int SampleRate = 44100;    // frames per second
    float Amplitude = 0.5f;    // peak level, clamped to 0..1
    float FadeSeconds = 0.0f;  // linear fade in and out, against clicks at the ends
    bool WholeCycles = false;  // round the length to whole periods so a loop has no seam (not Noise)
    int Detail = 0;            // effect shapes: Motor's cylinders, else a variant (0: the default)
  };

  // Mono samples in -1..1, starting at phase 0. Empty when the recipe is unusable (frequency,
  // length or rate not above 0, or not finite).
  static std::vector<float> Generate(const Recipe& recipe);
  // How many samples Generate makes for the recipe, without making them (0 when it makes
  // none): what a clip that is only timed, never heard, needs to know.
  static size_t FrameCount(const Recipe& recipe);
};

}  // namespace sk
