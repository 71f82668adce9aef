#pragma once
// Counts overtakes among the drivers of a race, step by step. A driver that was the margin
// behind another on the same path and is later the margin ahead of it has passed it once;
// side by side, within the margin, the order flickers without anyone passing, and the pair
// keeps what it was when last apart. Only pairs on the same path with both drivers live
// take part in a step; a pair that stops taking part keeps its state until it takes part again.
//
// Every pair has such a state, but a pair that is apart in a step has exactly the state its
// order says. So only three kinds of pair need work in a step, and each is found without
// looking at all pairs: pairs within the margin (neighbours in the progress order), pairs whose
// order swapped since the last step (the swaps of sorting the last order by the new progress),
// and pairs whose state is kept apart from the order (within the margin, or out of the race).
// A step costs about the number of drivers, not its square.
#include <cstdint>
#include <unordered_map>
#include <vector>

class OvertakeCounter {
 public:
  struct Entry {
    bool Live = false;           // takes part in this step
    const void* Path = nullptr;  // drivers race each other only on the same path
    double Progress = 0.0;       // m along the path
  };

  // One step. `entries` holds every driver in the order they joined (a driver keeps its index;
  // new ones come at the end). Adds each driver's overtakes of this step to overtakes[i]
  // (resized to the number of entries).
  void Step(const std::vector<Entry>& entries, double margin, std::vector<int>& overtakes);

 private:
  static uint64_t Key(int a, int b);  // a < b
  // The state of pair a < b after the last step: +1 a ahead by the margin, -1 behind, 0 not
  // yet apart; from the kept states, else from the last step's order.
  int8_t LastState(int a, int b) const;
  bool RacedLastStep(int a, int b) const;

  std::vector<Entry> last_;
  double lastMargin_ = 0.0;
  // States kept apart from the order, pair a < b, from a's side; never 0.
  std::unordered_map<uint64_t, int8_t> kept_;
  // Per path, its drivers of the last step in progress order.
  std::unordered_map<const void*, std::vector<int>> order_;
};
