// The game's effect sounds, measured as a listener would judge them: the engine's note is
// its firing frequency, a four sounds rougher than a six, loops have no seam, one-shots
// start at once and die away, and every name the templates use makes a sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/audio/ToneGenerator.h"

namespace sk {
namespace {

using Shape = ToneGenerator::Shape;
constexpr int Rate = 48000;

std::vector<float> Make(const std::string& name) {
  auto recipe = AudioSystem::ParseToneName(name, Rate);
  EXPECT_TRUE(recipe.has_value()) << name;
  return recipe ? ToneGenerator::Generate(*recipe) : std::vector<float>{};
}

// Amplitude of one frequency over a stretch of samples (Goertzel).
double AmplitudeAt(const std::vector<float>& s, double hz, size_t from, size_t to) {
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / Rate);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = from; i < to; ++i) {
    const double s0 = s[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / double(to - from);
}

// The strongest frequency between lo and hi, in 1 Hz steps.
double Dominant(const std::vector<float>& s, double lo, double hi) {
  double best = lo, strongest = 0.0;
  const size_t to = std::min<size_t>(s.size(), Rate);
  for (double hz = lo; hz <= hi; hz += 1.0) {
    const double a = AmplitudeAt(s, hz, 0, to);
    if (a > strongest) strongest = a, best = hz;
  }
  return best;
}

double Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The typical sample-to-sample step of a sound, and the step across its loop seam.
double TypicalStep(const std::vector<float>& s) {
  std::vector<double> steps;
  for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
  std::sort(steps.begin(), steps.end());
  return steps[steps.size() * 99 / 100];  // the loudest percent of steps aside
}

TEST(SoundSynthTest, TheEngineNoteIsItsFiringFrequencyWhateverTheCylinders) {
  // Firing frequency 180 Hz (a six at 3,600 rpm) and 95 Hz (a four at 2,850 rpm): the strongest
  // partial is the fundamental, not a harmonic or a slower crank order.
  EXPECT_NEAR(Dominant(Make("tone:motor:180:2:0.8:6"), 40.0, 1000.0), 180.0, 2.0);
  EXPECT_NEAR(Dominant(Make("tone:motor:95:2:0.8:4"), 20.0, 1000.0), 95.0, 2.0);
}

TEST(SoundSynthTest, AnEngineIsRicherThanASineAndAFourIsRougherThanASix) {
  for (int cylinders : {4, 6}) {
    auto samples = Make("tone:motor:120:2:0.8:" + std::to_string(cylinders));
    const double fundamental = AmplitudeAt(samples, 120.0, 0, Rate);
    // Harmonics carry a good part of the sound (a sine would have none).
    EXPECT_GT(AmplitudeAt(samples, 240.0, 0, Rate), 0.2 * fundamental) << cylinders;
    EXPECT_GT(AmplitudeAt(samples, 360.0, 0, Rate), 0.1 * fundamental) << cylinders;
  }
  // The crank's slower orders (the cylinders not firing alike): the half order of a four and
  // the third of a six, each against its own fundamental.
  auto four = Make("tone:motor:120:2:0.8:4");
  auto six = Make("tone:motor:120:2:0.8:6");
  const double fourRough = AmplitudeAt(four, 30.0, 0, Rate) + AmplitudeAt(four, 60.0, 0, Rate);
  const double sixRough = AmplitudeAt(six, 20.0, 0, Rate) + AmplitudeAt(six, 40.0, 0, Rate);
  EXPECT_GT(fourRough / AmplitudeAt(four, 120.0, 0, Rate), 1.5 * sixRough / AmplitudeAt(six, 120.0, 0, Rate));
}

TEST(SoundSynthTest, LoopsHaveNoSeamAndOneShotsStartAtOnceAndDieAway) {
  struct Case {
    const char* Name;
    bool Loops;
  };
  const Case cases[] = {
      {"tone:motor:180:2:0.8:6", true},     {"tone:motor:95:2:0.8:4", true},  {"tone:whine:2400:1:0.6", true},
      {"tone:rumble:300:2:0.7", true},      {"tone:squeal:900:2:0.8", true},  {"tone:grit:900:2:0.7", true},
      {"tone:swish:1200:2:0.6", true},      {"tone:scrape:420:2:0.8", true},  {"tone:blow:3200:0.7:0.9", false},
      {"tone:pop:95:0.5:0.9:0", false},     {"tone:knock:80:0.6:0.9", false}, {"tone:crunch:55:1.4:1", false},
      {"tone:shatter:2200:1.2:0.8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto samples = Make(c.Name);
    ASSERT_GT(samples.size(), size_t(Rate / 4));
    const auto peak =
        std::max_element(samples.begin(), samples.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    const float amplitude = AudioSystem::ParseToneName(c.Name, Rate)->Amplitude;
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); }));
    const std::string name = c.Name;
    const size_t tenth = samples.size() / 10;
    if (c.Loops) {
      EXPECT_TRUE(SoundSynth::Loops(AudioSystem::ParseToneName(name, Rate)->Wave));
      EXPECT_LT(std::abs(samples.front() - samples.back()), 1.5 * TypicalStep(samples));
      // Steady: as loud at the end as at the start.
      EXPECT_NEAR(Rms(samples, samples.size() - tenth, samples.size()), Rms(samples, 0, tenth),
                  0.5 * Rms(samples, 0, samples.size()));
    } else {
      // Loudest in the first fifth of its length, nearly silent in its last tenth.
      EXPECT_LT(size_t(peak - samples.begin()), samples.size() / 5);
      EXPECT_LT(Rms(samples, samples.size() - tenth, samples.size()), 0.1 * Rms(samples, 0, tenth));
    }
    EXPECT_NEAR(std::abs(*peak), amplitude, 0.02f);
  }
}

TEST(SoundSynthTest, VariantsOfAnEffectDifferAndTheSameNameGivesTheSameSound) {
  auto first = Make("tone:pop:95:0.5:0.9:0");
  auto second = Make("tone:pop:95:0.5:0.9:1");
  ASSERT_EQ(first.size(), second.size());
  double difference = 0.0;
  for (size_t i = 0; i < first.size(); ++i) difference += std::abs(first[i] - second[i]);
  EXPECT_GT(difference / double(first.size()), 0.005);
  EXPECT_EQ(Make("tone:pop:95:0.5:0.9:0"), first);
}

TEST(SoundSynthTest, MalformedEffectNamesAreRefused) {
  for (const char* name :
       {"tone:motor:180:2:0.8:6.5", "tone:motor:180:2:0.8:-1", "tone:motor:180:2:0.8:65", "tone:sine:440:1:0.5:3",
        "tone:pop:95:0.5:0.9:x", "tone:motor:180:2:0.8:6:1", "tone:engine:180:2"}) {
    EXPECT_FALSE(AudioSystem::ParseToneName(name, Rate).has_value()) << name;
  }
}

}  // namespace
}  // namespace sk
