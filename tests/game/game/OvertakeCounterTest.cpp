// The overtake count against the plain rule it stands for, worked out over every pair of
// drivers every step: fields that pass each other often, drivers switched off and on, moving
// to another path and joining late, resets that jump a car back, and the margin changing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/OvertakeCounter.h"

namespace {

// The rule, pair by pair: [i][j] +1 when i was last the margin ahead of j, -1 behind.
class EveryPair {
 public:
  void Step(const std::vector<OvertakeCounter::Entry>& e, double margin, std::vector<int>& overtakes) {
    const size_t n = e.size();
    overtakes.resize(n, 0);
    for (auto& row : state_) row.resize(n, 0);
    state_.resize(n, std::vector<int8_t>(n, 0));
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) {
        if (i == j || !e[i].Live || !e[j].Live || e[i].Path != e[j].Path) continue;
        const double gap = e[i].Progress - e[j].Progress;
        if (gap > margin) {
          if (state_[i][j] < 0) ++overtakes[i];
          state_[i][j] = 1;
        } else if (gap < -margin) {
          state_[i][j] = -1;
        }
      }
  }

 private:
  std::vector<std::vector<int8_t>> state_;
};

struct Field {
  const char* Name;
  int Drivers;
  int Paths;
  int StartWith;       // drivers in the race from the first step; the rest join one by one
  double Switching;    // chance per step and driver of being switched off or on
  double PathChanges;  // chance per step and driver of moving to another path
  double Resets;       // chance per step and driver of jumping 30 m back
  double Margin;
  bool MarginMoves;  // the margin is changed now and then
  uint32_t Seed;
};

class OvertakeCounterTest : public ::testing::TestWithParam<Field> {};

TEST_P(OvertakeCounterTest, CountsWhatEveryPairCountsStepByStep) {
  const Field& f = GetParam();
  std::mt19937 random(f.Seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  static int pathNames[4];
  std::vector<OvertakeCounter::Entry> entries;
  std::vector<double> speed;
  auto join = [&] {
    OvertakeCounter::Entry e;
    e.Live = true;
    e.Path = &pathNames[entries.size() % f.Paths];
    e.Progress = 6.0 * unit(random);  // a tight bunch: close racing from the start
    entries.push_back(e);
    speed.push_back(0.3 + 0.2 * unit(random));
  };
  for (int i = 0; i < f.StartWith; ++i) join();
  OvertakeCounter counter;
  EveryPair reference;
  std::vector<int> counted, expected;
  double margin = f.Margin;
  int total = 0;
  for (int step = 0; step < 3000; ++step) {
    if (static_cast<int>(entries.size()) < f.Drivers && step % 40 == 39) join();
    if (f.MarginMoves && step % 250 == 249) margin = 3.0 * unit(random);
    for (size_t i = 0; i < entries.size(); ++i) {
      OvertakeCounter::Entry& e = entries[i];
      // Speeds wander, so the order keeps changing; now and then a car stops or jumps back.
      speed[i] = std::clamp(speed[i] + 0.05 * (unit(random) - 0.5), 0.0, 0.8);
      e.Progress += speed[i];
      if (unit(random) < f.Resets) e.Progress -= 30.0;
      if (unit(random) < f.Switching) e.Live = !e.Live;
      if (unit(random) < f.PathChanges) e.Path = &pathNames[static_cast<int>(unit(random) * f.Paths) % f.Paths];
    }
    counter.Step(entries, margin, counted);
    reference.Step(entries, margin, expected);
    ASSERT_EQ(counted, expected) << f.Name << ", step " << step;
  }
  for (int c : counted) total += c;
  EXPECT_GT(total, f.Drivers) << f.Name << ": the field raced without passing; the case shows nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OvertakeCounterTest,
    ::testing::Values(Field{"one path, all from the start", 16, 1, 16, 0.0, 0.0, 0.0, 2.0, false, 1},
                      Field{"joining late, margin 0", 12, 1, 2, 0.0, 0.0, 0.0, 0.0, false, 2},
                      Field{"switched off and on", 14, 1, 14, 0.01, 0.0, 0.0, 2.0, false, 3},
                      Field{"changing paths", 14, 3, 14, 0.0, 0.005, 0.0, 1.5, false, 4},
                      Field{"resets and a moving margin", 14, 2, 10, 0.005, 0.002, 0.003, 2.0, true, 5}),
    [](const ::testing::TestParamInfo<Field>& info) { return "Field" + std::to_string(info.index); });

}  // namespace
