// Event<Args...>: listeners added and removed by token, raising with nobody listening, and
// listeners that change the list while it is being raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

TEST(Event, ListenersAreCalledInOrderUntilTheirTokenRemovesThem) {
  sk::Event<int, const std::string&> event;
  std::vector<std::string> calls;
  sk::EventToken a = event.Add([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  sk::EventToken b = event.Add([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  EXPECT_NE(a, b);
  EXPECT_EQ(event.Count(), 2u);
  event.Invoke(1, "x");
  event.Remove(a);
  event(2, "y");
  event.Remove(a);  // twice is harmless
  event.Remove(12345);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "b2y"}));
  event.Remove(b);
  EXPECT_TRUE(event.Empty());
  event.Invoke(3, "z");
  EXPECT_EQ(calls.size(), 3u);
}

TEST(Event, RaisingWithoutListenersDoesNothing) {
  sk::Event<> empty;
  empty.Invoke();
  empty();
  EXPECT_TRUE(empty.Empty());
  sk::Event<float> cleared;
  int calls = 0;
  cleared.Add([&](float) { ++calls; });
  cleared.Clear();
  cleared.Invoke(1.0f);
  EXPECT_EQ(calls, 0);
}

TEST(Event, ChangesDuringARaise) {
  sk::Event<> event;
  std::vector<std::string> calls;
  sk::EventToken self = 0, later = 0;
  // Removes itself and the listener after it; adds a newcomer that waits for the next raise.
  self = event.Add([&] {
    calls.push_back("self");
    event.Remove(self);
    event.Remove(later);
    event.Add([&] { calls.push_back("newcomer"); });
  });
  later = event.Add([&] { calls.push_back("later"); });
  event.Add([&] { calls.push_back("last"); });
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "last"}));
  calls.clear();
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"last", "newcomer"}));
  EXPECT_EQ(event.Count(), 2u);

  // A listener that raises the same event again, and one that clears it mid-raise.
  sk::Event<int> nested;
  std::vector<int> depths;
  nested.Add([&](int depth) {
    depths.push_back(depth);
    if (depth < 2) nested.Invoke(depth + 1);
  });
  nested.Add([&](int depth) {
    if (depth == 0) nested.Clear();
  });
  nested.Add([&](int depth) { depths.push_back(100 + depth); });
  nested.Invoke(0);
  EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 102, 101}));
  EXPECT_TRUE(nested.Empty());
}
