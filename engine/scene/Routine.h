#pragma once
// Routines: C++20 coroutines owned by a component. A routine waits on game time, real time,
// the next frame, the next physics step, the end of the frame, a condition or another
// routine, and resumes at that moment of the engine's frame (see Engine.h).
//
//   Routine Blink() {
//     while (true) { Toggle(); co_await WaitForSeconds(0.5f); }
//   }
//   StartRoutine(Blink());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace sk {

enum class WaitKind { None, GameTime, RealTime, NextFrame, FixedStep, EndOfFrame, Until, Child };

struct RoutineHandle {
  uint64_t Id = 0;
  explicit operator bool() const { return Id != 0; }
  friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.Id == b.Id; }
};

class Routine {
 public:
  struct promise_type {
    WaitKind Wait = WaitKind::None;
    int64_t WakeNanos = 0;        // for GameTime / RealTime
    uint64_t SuspendTick = 0;     // the engine's phase tick when it suspended
    int64_t SuspendFrame = 0;     // the frame when it suspended
    std::function<bool()> Until;  // for Until
    uint64_t ChildId = 0;         // for Child
    std::exception_ptr Error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { Error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  // Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

  // co_await on a routine runs it (owned by the same component) and resumes when it ends.
  struct ChildAwaiter {
    Handle Child;
    bool await_ready() const noexcept { return !Child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

 private:
  Handle handle_;
};

// Awaitables.
struct WaitForSeconds {
  float Seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  float Seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> Condition;
  bool await_ready() const { return Condition && Condition(); }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};

}  // namespace sk
