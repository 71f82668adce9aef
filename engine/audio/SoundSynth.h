#pragma once
// The effect sounds the game makes from nothing: the layered recipes behind ToneGenerator's
// effect shapes. Each is built from pulse trains, harmonics, filtered noise and short
// decaying grains, so it reads as the thing it stands for rather than as a test tone.
//
// Looping shapes (Motor, Whine, Rumble, Squeal, Grit, Swish, Scrape) have every periodic part
// in whole cycles of the clip's length, and their noise carried on past the end and blended
// back into the start, so they loop without a seam at any playback rate. One-shots (Blow, Pop,
// Knock, Crunch, Shatter) start at once and decay to silence by their end.
//
// What Frequency means per shape:
//   Motor   the firing frequency at playback rate 1 (cylinders × rpm / 120): the fundamental,
//           with falling harmonics, the crank's slower orders from cylinders that do not fire
//           quite alike (fewer cylinders, rougher), and a bark of noise on every firing.
//           Detail = number of cylinders (default 4).
//   Whine   the pitch of a spinning compressor: a near-sine with a faint octave and hiss.
//   Blow    the start of a falling band of rushing air (a valve dumping pressure).
//   Pop     the body of a bang in a pipe: a dropping thump, a crack and a few crackles.
//   Rumble  the corner of rolling road noise, pulsing with the tread.
//   Squeal  the pitch of a sliding tyre, wandering a little, with harmonics.
//   Grit    the corner of a crunch of small stones: noise full of short grains.
//   Swish   the centre of a soft rush of leaves and blades.
//   Knock   the body of a light hit: a short thud with a small ring of panel.
//   Crunch  the body of a heavy crash: a deep thump, crackling and bent metal ringing on.
//   Shatter the lowest tinkle of breaking glass: a crack, then many falling shards.
//   Scrape  the lowest resonance of metal grinding along something.
// Detail other than Motor's picks a variant: the same recipe with another random draw, so
// several pops or knocks differ from each other.
#include <vector>

#include "engine/audio/ToneGenerator.h"

namespace sk {

class SoundSynth {
 public:
  // Whether ToneGenerator hands this shape here.
  static bool IsEffect(ToneGenerator::Shape shape);
  // Whether the shape is meant to loop.
  static bool Loops(ToneGenerator::Shape shape);
  // Mono samples of the effect, peak at the recipe's amplitude; empty for a shape that is
  // not an effect.
  static std::vector<float> Generate(const ToneGenerator::Recipe& recipe);
  // How many samples Generate makes for the recipe (0 when it makes none).
  static size_t FrameCount(const ToneGenerator::Recipe& recipe);
};

}  // namespace sk
