// The synthesised tones the game's generated sounds are made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <tuple>

#include "engine/audio/ToneGenerator.h"

namespace sk {
namespace {

using Shape = ToneGenerator::Shape;

ToneGenerator::Recipe Make(Shape shape, float frequency, float seconds) {
  ToneGenerator::Recipe recipe;
  recipe.Wave = shape;
  recipe.Frequency = frequency;
  recipe.Seconds = seconds;
  recipe.SampleRate = 48000;
  recipe.Amplitude = 0.5f;
  return recipe;
}

class ToneShapeTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ToneShapeTest, HasItsFrequencyPeakAndNoOffset) {
  auto samples = ToneGenerator::Generate(Make(GetParam(), 100.0f, 1.0f));
  ASSERT_EQ(samples.size(), 48000u);
  // Every shape crosses zero upward once a period.
  int upward = 0;
  for (size_t i = 1; i < samples.size(); ++i) upward += samples[i - 1] < 0.0f && samples[i] >= 0.0f;
  EXPECT_NEAR(upward, 100, 1);
  auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  EXPECT_NEAR(*high, 0.5f, 0.01f);
  EXPECT_NEAR(*low, -0.5f, 0.01f);
  double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
  EXPECT_NEAR(mean, 0.0, 0.01);
  if (GetParam() != Shape::Square) {
    EXPECT_NEAR(samples[0], 0.0f, 0.01f);  // starts without a click
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ToneShapeTest,
                         ::testing::Values(Shape::Sine, Shape::Saw, Shape::Square, Shape::Triangle));

TEST(ToneGeneratorTest, WholeCyclesLoopWithoutASeam) {
  auto recipe = Make(Shape::Sine, 440.0f, 0.1f);  // 0.1 s is 44 periods
  recipe.Seconds = 0.101f;                        // 44.44 periods asked for
  recipe.WholeCycles = true;
  auto samples = ToneGenerator::Generate(recipe);
  EXPECT_NEAR(samples.size(), 48000.0 * 44.0 / 440.0, 1.0);
  // The sample after the last is the first again: the step across the seam is an ordinary one.
  float step = 2.0f * std::numbers::pi_v<float> * 440.0f / 48000.0f * 0.5f;
  EXPECT_LT(std::abs(samples.front() - samples.back()), step * 1.01f);
}

TEST(ToneGeneratorTest, FadeRisesFromAndFallsToSilence) {
  auto recipe = Make(Shape::Square, 100.0f, 0.5f);
  recipe.FadeSeconds = 0.05f;
  auto samples = ToneGenerator::Generate(recipe);
  EXPECT_EQ(samples.front(), 0.0f);
  EXPECT_EQ(samples.back(), 0.0f);
  EXPECT_NEAR(std::abs(samples[1200]), 0.25f, 0.01f);  // half way through the fade in
  EXPECT_FLOAT_EQ(std::abs(samples[12000]), 0.5f);     // full level in the middle
}

TEST(ToneGeneratorTest, AmplitudeIsClampedToFullScale) {
  auto recipe = Make(Shape::Sine, 100.0f, 0.1f);
  recipe.Amplitude = 4.0f;
  auto samples = ToneGenerator::Generate(recipe);
  EXPECT_NEAR(*std::max_element(samples.begin(), samples.end()), 1.0f, 1e-4f);
}

TEST(ToneGeneratorTest, UnusableSpecsGiveNothing) {
  const float nan = std::nanf("");
  for (auto recipe :
       {Make(Shape::Sine, 0.0f, 1.0f), Make(Shape::Sine, -5.0f, 1.0f), Make(Shape::Sine, 440.0f, 0.0f),
        Make(Shape::Sine, nan, 1.0f), Make(Shape::Sine, 440.0f, std::numeric_limits<float>::infinity())}) {
    EXPECT_TRUE(ToneGenerator::Generate(recipe).empty()) << recipe.Frequency << " Hz, " << recipe.Seconds << " s";
  }
  auto noRate = Make(Shape::Sine, 440.0f, 1.0f);
  noRate.SampleRate = 0;
  EXPECT_TRUE(ToneGenerator::Generate(noRate).empty());
}

// The length a clip that is only timed takes from the recipe, without making the sound, is
// the length of the sound: for every shape, odd lengths, low rates, loops rounded to whole
// cycles and recipes that make nothing.
TEST(ToneGeneratorTest, FrameCountIsTheLengthOfWhatGenerateMakes) {
  for (int shape = static_cast<int>(Shape::Sine); shape <= static_cast<int>(Shape::Scrape); ++shape) {
    for (const auto& [frequency, seconds, rate, whole] :
         {std::tuple{440.0f, 0.5f, 48000, false}, std::tuple{97.0f, 0.7301f, 8000, true},
          std::tuple{3400.0f, 0.013f, 8000, true}, std::tuple{55.0f, 1.4f, 22050, false},
          std::tuple{440.0f, 0.0f, 8000, true}, std::tuple{440.0f, 1.0f, 0, true}}) {
      auto recipe = Make(static_cast<Shape>(shape), frequency, seconds);
      recipe.SampleRate = rate;
      recipe.WholeCycles = whole;
      recipe.Detail = 1;
      EXPECT_EQ(ToneGenerator::FrameCount(recipe), ToneGenerator::Generate(recipe).size())
          << "shape " << shape << ", " << frequency << " Hz, " << seconds << " s at " << rate << " Hz";
    }
  }
}

// Mean size of the step from one sample to the next: small for a dull rush, large for a hiss.
double MeanStep(const std::vector<float>& samples) {
  double sum = 0.0;
  for (size_t i = 1; i < samples.size(); ++i) sum += std::abs(samples[i] - samples[i - 1]);
  return sum / double(samples.size() - 1);
}

TEST(ToneGeneratorTest, NoiseIsRepeatableFilteredAndLoopsWithoutASeam) {
  auto recipe = Make(Shape::Noise, 500.0f, 0.75f);
  recipe.WholeCycles = true;  // means nothing to noise: the length stays as asked
  auto samples = ToneGenerator::Generate(recipe);
  ASSERT_EQ(samples.size(), 36000u);
  EXPECT_EQ(samples, ToneGenerator::Generate(recipe));  // the same sound on every run
  auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  EXPECT_FLOAT_EQ(std::max(*high, -*low), 0.5f);
  double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
  EXPECT_NEAR(mean, 0.0, 0.05);
  // Looped, the step from the last sample to the first is an ordinary one.
  const double step = MeanStep(samples);
  EXPECT_LT(std::abs(samples.front() - samples.back()), 4.0 * step);
  // A higher corner lets more of the hiss through.
  auto hiss = ToneGenerator::Generate(Make(Shape::Noise, 8000.0f, 0.75f));
  EXPECT_GT(MeanStep(hiss), 4.0 * step);
}

}  // namespace
}  // namespace sk
