#pragma once
// Raising events: every event of the vehicle kit goes through SafeInvoke, so raising one that
// nobody listens to is always safe.
#include <functional>
#include <utility>

#include "engine/core/Event.h"

class ActionExtentions {
 public:
  // Calls every listener of the event with the arguments; nothing when it has none.
  template <typename... Args, typename... Values>
  static void SafeInvoke(sk::Event<Args...>& action, Values&&... values) {
    if (!action.Empty()) action.Invoke(std::forward<Values>(values)...);
  }
  // Calls a single callback when one is set.
  template <typename... Args, typename... Values>
  static void SafeInvoke(const std::function<void(Args...)>& action, Values&&... values) {
    if (action) action(std::forward<Values>(values)...);
  }
};
