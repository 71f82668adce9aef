#include "game/OvertakeCounter.h"

#include <algorithm>
#include <cmath>

uint64_t OvertakeCounter::Key(int a, int b) { return (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b); }

bool OvertakeCounter::RacedLastStep(int a, int b) const {
  const int known = static_cast<int>(last_.size());
  return a < known && b < known && last_[a].Live && last_[b].Live && last_[a].Path == last_[b].Path;
}

int8_t OvertakeCounter::LastState(int a, int b) const {
  if (auto it = kept_.find(Key(a, b)); it != kept_.end()) return it->second;
  if (!RacedLastStep(a, b)) return 0;
  const double gap = last_[a].Progress - last_[b].Progress;
  return gap > lastMargin_ ? 1 : (gap < -lastMargin_ ? -1 : 0);
}

void OvertakeCounter::Step(const std::vector<Entry>& entries, double margin, std::vector<int>& overtakes) {
  margin = std::max(margin, 0.0);
  const int count = static_cast<int>(entries.size());
  overtakes.resize(entries.size(), 0);
  const int known = static_cast<int>(last_.size());
  // Raced last step on this path and still does: only such a driver's pairs can be apart
  // in both steps with the state their order gives.
  auto stays = [&](int i) { return i < known && last_[i].Live && entries[i].Live && last_[i].Path == entries[i].Path; };

  // 1. A driver that leaves its path's race (switched off, or on another path now) keeps, with
  //    each driver it raced, the state their order gave last step.
  for (auto& [path, order] : order_) {
    for (int i : order) {
      if (stays(i)) continue;
      for (int j : order) {
        if (j == i) continue;
        const int a = std::min(i, j), b = std::max(i, j);
        if (kept_.count(Key(a, b))) continue;
        if (const int8_t state = LastState(a, b)) kept_.emplace(Key(a, b), state);
      }
    }
  }

  // 2. Each path's drivers in the new progress order: last step's order of those that stay,
  //    then the newcomers, put in order by insertion. Every swap is a pair whose order changed
  //    since the last step; one that was apart then and is apart now has overtaken.
  std::unordered_map<const void*, std::vector<int>> order;
  for (auto& [path, last] : order_)
    for (int i : last)
      if (stays(i)) order[path].push_back(i);
  for (int i = 0; i < count; ++i)
    if (entries[i].Live && !stays(i)) order[entries[i].Path].push_back(i);
  auto before = [&](int i, int j) {
    return entries[i].Progress < entries[j].Progress || (entries[i].Progress == entries[j].Progress && i < j);
  };
  for (auto& [path, list] : order) {
    for (size_t n = 1; n < list.size(); ++n) {
      for (size_t k = n; k > 0 && before(list[k], list[k - 1]); --k) {
        const int ahead = list[k - 1], behind = list[k];  // ahead is now ahead of behind
        std::swap(list[k], list[k - 1]);
        if (!stays(ahead) || !stays(behind)) continue;
        const int a = std::min(ahead, behind), b = std::max(ahead, behind);
        if (kept_.count(Key(a, b))) continue;  // step 3 decides
        const double gapNow = entries[ahead].Progress - entries[behind].Progress;
        const double gapBefore = last_[ahead].Progress - last_[behind].Progress;
        if (gapNow > margin && gapBefore < -lastMargin_) ++overtakes[ahead];
      }
    }
  }

  // 3. Kept states of pairs that race now: apart, the order says the state from now on (and
  //    a driver that was behind has passed); within the margin, the state stays kept.
  for (auto it = kept_.begin(); it != kept_.end();) {
    const int a = static_cast<int>(it->first >> 32), b = static_cast<int>(it->first & 0xffffffffu);
    if (a >= count || b >= count || !entries[a].Live || !entries[b].Live || entries[a].Path != entries[b].Path) {
      ++it;
      continue;
    }
    const double gap = entries[a].Progress - entries[b].Progress;
    if (gap > margin || gap < -margin) {
      if (gap > margin && it->second < 0) ++overtakes[a];
      if (gap < -margin && it->second > 0) ++overtakes[b];
      it = kept_.erase(it);
    } else {
      ++it;
    }
  }

  // 4. Pairs within the margin now that the order kept: the state they had apart is kept
  //    from here on.
  for (auto& [path, list] : order) {
    for (size_t n = 0; n < list.size(); ++n) {
      for (size_t k = n + 1; k < list.size(); ++k) {
        const int i = list[n], j = list[k];
        if (entries[j].Progress - entries[i].Progress > margin) break;
        const int a = std::min(i, j), b = std::max(i, j);
        if (kept_.count(Key(a, b)) || !RacedLastStep(a, b)) continue;
        if (const int8_t state = LastState(a, b)) kept_.emplace(Key(a, b), state);
      }
    }
  }

  std::erase_if(order, [](const auto& entry) { return entry.second.empty(); });
  order_ = std::move(order);
  last_ = entries;
  lastMargin_ = margin;
}
