#pragma once
// Synthesised tones: the raw material of the game's generated sounds (engine hum, beeps,
// test signals). Pure computation, no audio device needed, so build-time tools can use it.
#include <vector>

namespace sk {

class ToneGenerator {
public:
  enum class Shape { Sine, Saw, Square, Triangle };

  struct Recipe {
    Shape Wave = Shape::Sine;
    float Frequency = 440.0f;  // Hz; must be above 0
    float Seconds = 1.0f;      // length; must be above 0
    int SampleRate = 44100;    // frames per second
    float Amplitude = 0.5f;    // peak level, clamped to 0..1
    float FadeSeconds = 0.0f;  // linear fade in and out, against clicks at the ends
    bool WholeCycles = false;  // round the length to whole periods so a loop has no seam
  };

  // Mono samples in -1..1, starting at phase 0. Empty when the recipe is unusable (frequency,
  // length or rate not above 0, or not finite).
  static std::vector<float> Generate(const Recipe& recipe);
};

}  // namespace sk
