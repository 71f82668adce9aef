#pragma once
// Event<Args...>: a list of callbacks. Adding one returns a token that removes it again;
// raising an event that nobody listens to does nothing.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace sk {

using EventToken = int;

template <typename... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  EventToken Add(Callback callback) {
    EventToken token = nextToken_++;
    callbacks_.push_back({token, std::move(callback)});
    return token;
  }
  void Remove(EventToken token) {
    for (auto& entry : callbacks_)
      if (entry.Token == token) entry.Token = 0;
    if (raising_ == 0) Compact();
  }
  void Clear() {
    for (auto& entry : callbacks_) entry.Token = 0;
    if (raising_ == 0) Compact();
  }
  bool Empty() const {
    return std::none_of(callbacks_.begin(), callbacks_.end(), [](const Entry& e) { return e.Token != 0; });
  }
  size_t Count() const {
    return std::count_if(callbacks_.begin(), callbacks_.end(), [](const Entry& e) { return e.Token != 0; });
  }

  // Calls every callback in the order they were added. Callbacks added while raising are
  // called from the next raise on; callbacks removed while raising are not called.
  void Invoke(Args... args) {
    if (callbacks_.empty()) return;
    ++raising_;
    const size_t count = callbacks_.size();
    for (size_t i = 0; i < count; ++i) {
      if (callbacks_[i].Token == 0) continue;
      Callback callback = callbacks_[i].Fn;  // the list may grow while this runs
      callback(args...);
    }
    if (--raising_ == 0) Compact();
  }
  void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

 private:
  struct Entry {
    EventToken Token;
    Callback Fn;
  };
  void Compact() {
    std::erase_if(callbacks_, [](const Entry& e) { return e.Token == 0; });
  }
  std::vector<Entry> callbacks_;
  EventToken nextToken_ = 1;
  int raising_ = 0;
};

}  // namespace sk
