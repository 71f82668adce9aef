/*
 * Runs coroutines on behalf of components. Each awaitable records in the coroutine's promise what
 * it waits for and when it suspended; the engine's calls for the fixed step, the frame and the end
 * of frame then scan the entries and resume those that are due. Routine code may start, stop or
 * await other routines while a scan is under way, so finished entries are only marked, and removed
 * when the outermost Enter/Leave pair closes. Until then indices stay valid, though references do
 * not, as the vector may grow. A coroutine stopped while it executes keeps its frame until control
 * returns to Resume.
 */
#include "engine/scene/RoutineScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace sk {

namespace {

// Stamps the wait with the current tick and frame, which IsDue compares so that a routine is not
// resumed again in the moment it suspended. The caller fills in the data specific to the kind.
Routine::promise_type* Prepare(Routine::Handle handle, WaitKind kind) {
  auto& promise = handle.promise();
  promise.Wait = kind;
  promise.SuspendTick = Engine::Get().PhaseTick();
  promise.SuspendFrame = Engine::Clock().Frames;
  return &promise;
}

// A wait written as a float ("0.1f") is a little off its decimal value; rounded to whole
// microseconds it lands exactly on the frames and steps a decimal wait means.
int64_t WaitNanos(float seconds) {
  if (!(seconds > 0.0f)) return 0;  // negative and NaN: no wait
  // A quarter of the maximum, about 73 years, leaves room to add the current clock without
  // overflow.
  if (std::isinf(seconds)) return std::numeric_limits<int64_t>::max() / 4;
  // 0.1f is about 0.1000000015, which rounds to 100000 microseconds, so exactly 100000000 ns.
  return std::llround(static_cast<double>(seconds) * 1e6) * 1000;
}

// A wait begun inside a physics step counts from that step's time, though IsDue tests it against
// the frame's time.
int64_t NowGameNanos() {
  const Time& time = Engine::Clock();
  return time.InFixedStep ? time.FixedTimeNanos : time.FrameTimeNanos;
}

}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle handle) const {
  Prepare(handle, WaitKind::GameTime)->WakeNanos = NowGameNanos() + WaitNanos(Seconds);
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle handle) const {
  Prepare(handle, WaitKind::RealTime)->WakeNanos = Engine::Clock().RealTimeNanos + WaitNanos(Seconds);
}
void NextFrame::await_suspend(Routine::Handle handle) const { Prepare(handle, WaitKind::NextFrame); }
void WaitForFixedUpdate::await_suspend(Routine::Handle handle) const { Prepare(handle, WaitKind::FixedStep); }
void WaitForEndOfFrame::await_suspend(Routine::Handle handle) const { Prepare(handle, WaitKind::EndOfFrame); }
void WaitUntil::await_suspend(Routine::Handle handle) const { Prepare(handle, WaitKind::Until)->Until = Condition; }

bool Routine::ChildAwaiter::await_suspend(Handle parent) { return Engine::Get().Routines().StartChild(parent, Child); }

// Finish clears the entry's handle before it parks or destroys the frame, so no frame is destroyed
// by both loops.
RoutineScheduler::~RoutineScheduler() {
  for (auto& entry : entries_)
    if (entry.Handle) entry.Handle.destroy();
  for (auto handle : stoppedWhileRunning_) handle.destroy();
}

void RoutineScheduler::Leave() {
  if (--depth_ == 0) Compact();
}

// Runs the routine up to its first suspension before returning, so the returned handle may already
// belong to a finished routine. An empty routine gives an empty handle.
RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, bool invokeCall) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  uint64_t id = nextId_++;
  Enter();
  entries_.push_back({id, handle, Ref<Component>(owner), 0, invokeCall, false});
  Resume(entries_.size() - 1);
  Leave();
  return RoutineHandle{id};
}

// The result is that of await_suspend: true keeps the parent suspended, false lets it go on at
// once.
bool RoutineScheduler::StartChild(Routine::Handle parent, Routine::Handle child) {
  Entry* parentEntry = FindByHandle(parent);
  if (!parentEntry) {
    child.destroy();
    // A parent stopped while it runs stays suspended here and is freed by the scheduler;
    // one awaited outside the scheduler goes on at once (it runs nothing, never hangs).
    return std::find(stoppedWhileRunning_.begin(), stoppedWhileRunning_.end(), parent) != stoppedWhileRunning_.end();
  }
  uint64_t id = nextId_++;
  // Copied now, because adding the child's entry may move the vector and leave parentEntry
  // dangling.
  Ref<Component> owner = parentEntry->Owner;
  uint64_t parentId = parentEntry->Id;
  auto& promise = parent.promise();
  // Set before the child runs, so that Finish can recognise the waiting parent even if the child
  // ends at once.
  promise.Wait = WaitKind::Child;
  promise.ChildId = id;
  Enter();
  entries_.push_back({id, child, owner, parentId, false, false});
  Resume(entries_.size() - 1);
  Leave();
  // Stopped meanwhile (by the child, say): stay suspended; the frame is freed once we are out.
  const Entry* parentNow = FindById(parentId);
  if (!parentNow || parentNow->Finished) return true;
  // When the child ended at once, the parent goes on without suspending.
  bool childRunning = IsRunning({id});
  if (!childRunning) promise.Wait = WaitKind::None;
  return childRunning;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  Enter();
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Id == handle.Id && !entries_[i].Finished) {
      Finish(i);
      break;
    }
  Leave();
}

// A parent's entry precedes its child's, so it is finished first and takes the child with it
// instead of being resumed by the child's end. The size is read anew each round, so routines added
// meanwhile are checked too.
void RoutineScheduler::StopAll(const Component* owner, bool onlyInvokeCalls) {
  Enter();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.Finished || entry.Owner.Get() != owner) continue;
    if (onlyInvokeCalls && !entry.InvokeCall) continue;
    Finish(i);
  }
  Leave();
}

// Also clears out routines whose owner is already destroyed, whichever object they belonged to.
void RoutineScheduler::StopAllOwnedByObject(const GameObject* object) {
  Enter();
  for (size_t i = 0; i < entries_.size(); ++i) {
    Component* owner = entries_[i].Owner.Get();
    if (!entries_[i].Finished && (!owner || &owner->GetGameObject() == object)) Finish(i);
  }
  Leave();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.Id == handle.Id && !e.Finished; });
}

size_t RoutineScheduler::Count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.Finished; });
}

void RoutineScheduler::ResumeFixedStep() { ResumeWhere(WaitKind::FixedStep); }
void RoutineScheduler::ResumeFrame() { ResumeWhere(WaitKind::NextFrame); }
void RoutineScheduler::ResumeEndOfFrame() { ResumeWhere(WaitKind::EndOfFrame); }

// Frame waits need a later frame: a wait of 0 seconds begun in frame 10 resumes in frame 11 at the
// earliest. Step and end-of-frame waits compare ticks instead, so a later step of the same frame
// can qualify. The entry must not be finished, as its handle would be empty.
bool RoutineScheduler::IsDue(const Entry& entry, WaitKind phase) const {
  const auto& promise = entry.Handle.promise();
  const Time& time = Engine::Clock();
  const bool laterFrame = promise.SuspendFrame < time.Frames;
  const bool laterPhase = promise.SuspendTick < Engine::Get().PhaseTick();
  switch (promise.Wait) {
    case WaitKind::GameTime:
      return phase == WaitKind::NextFrame && laterFrame && time.FrameTimeNanos >= promise.WakeNanos;
    case WaitKind::RealTime:
      return phase == WaitKind::NextFrame && laterFrame && time.RealTimeNanos >= promise.WakeNanos;
    case WaitKind::NextFrame:
      return phase == WaitKind::NextFrame && laterFrame;
    case WaitKind::Until:
      // The condition is game code, so it is called last, once the phase and frame already match.
      return phase == WaitKind::NextFrame && laterFrame && promise.Until && promise.Until();
    case WaitKind::FixedStep:
      return phase == WaitKind::FixedStep && laterPhase;
    case WaitKind::EndOfFrame:
      return phase == WaitKind::EndOfFrame && laterPhase;
    case WaitKind::None:
      return phase == WaitKind::NextFrame && laterFrame;
    // Not resumed by a scan; Finish wakes the parent when its child ends.
    case WaitKind::Child:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeWhere(WaitKind phase) {
  Enter();
  // Fixed up front, so routines started during this pass wait for a later one.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (entries_[i].Finished) continue;
    if (!entries_[i].Owner) {
      Finish(i);
      continue;
    }
    if (IsDue(entries_[i], phase)) Resume(i);
  }
  Leave();
}

void RoutineScheduler::Resume(size_t index) {
  // Handle and id are copied because the entry may move while the coroutine runs.
  Routine::Handle handle = entries_[index].Handle;
  const uint64_t id = entries_[index].Id;
  handle.promise().Wait = WaitKind::None;
  Enter();
  // A stack, since a routine that awaits or starts another stays on it while the inner one runs.
  executing_.push_back(id);
  handle.resume();
  // Must come before Finish below, which would otherwise take the routine for executing and park
  // its frame instead of destroying it.
  executing_.pop_back();
  // Resuming may have added entries (and moved the vector); look the entry up again.
  Entry& entry = entries_[index];
  if (entry.Finished) {
    // Stopped while it ran: now that it has suspended (or ended) its frame can go.
    auto doomed = std::find(stoppedWhileRunning_.begin(), stoppedWhileRunning_.end(), handle);
    if (doomed != stoppedWhileRunning_.end()) {
      stoppedWhileRunning_.erase(doomed);
      handle.destroy();
    }
  } else if (handle.done()) {
    // The frame still exists here because final_suspend suspends. The error ends at the log: a
    // waiting parent goes on as after a normal end.
    if (auto error = handle.promise().Error) {
      Component* owner = entry.Owner.Get();
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        Log::Error("[{0}] routine failed: {1}", owner ? owner->Name() : std::string("?"), e.what());
      } catch (...) {
        Log::Error("[{0}] routine failed", owner ? owner->Name() : std::string("?"));
      }
    }
    Finish(index);
  }
  Leave();
}

// Ends a routine, then its children, then wakes its parent. If A awaits B and B awaits C, stopping
// B ends C without waking B, which is already marked, and then resumes A.
void RoutineScheduler::Finish(size_t index) {
  Entry& entry = entries_[index];
  if (entry.Finished) return;
  // Marked first, so that nested calls reaching this entry again return at once.
  entry.Finished = true;
  Enter();
  uint64_t id = entry.Id;
  uint64_t parentId = entry.ParentId;
  Routine::Handle handle = entry.Handle;
  entry.Handle = {};
  if (handle) {
    if (IsExecuting(id))
      stoppedWhileRunning_.push_back(handle);
    else
      handle.destroy();
  }
  // Children of a stopped routine stop with it.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].Finished && entries_[i].ParentId == id) Finish(i);
  // A parent waiting on this routine goes on.
  if (parentId != 0)
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].Id == parentId && !entries_[i].Finished) {
        auto& promise = entries_[i].Handle.promise();
        // Both are checked because the parent may by now be waiting for something else.
        if (promise.Wait == WaitKind::Child && promise.ChildId == id) {
          if (IsExecuting(parentId))
            promise.Wait = WaitKind::None;  // still inside its co_await: it goes on from there
          else if (entries_[i].Owner)
            Resume(i);
          else
            Finish(i);
        }
        break;
      }
  Leave();
}

// Shifts indices, so it runs only from the outermost Leave. The frames of these entries are
// already destroyed or parked.
void RoutineScheduler::Compact() {
  std::erase_if(entries_, [](const Entry& e) { return e.Finished; });
}

RoutineScheduler::Entry* RoutineScheduler::FindByHandle(Routine::Handle handle) {
  for (auto& entry : entries_)
    if (entry.Handle == handle && !entry.Finished) return &entry;
  return nullptr;
}

// Unlike FindByHandle, this also returns finished entries, so callers check the flag. The pointer
// holds until the vector next changes.
RoutineScheduler::Entry* RoutineScheduler::FindById(uint64_t id) {
  for (auto& entry : entries_)
    if (entry.Id == id) return &entry;
  return nullptr;
}

bool RoutineScheduler::IsExecuting(uint64_t id) const {
  return std::find(executing_.begin(), executing_.end(), id) != executing_.end();
}

}  // namespace sk
