#pragma once
// Runs the routines of all components. Each routine belongs to a component and stops when
// that component is destroyed or its object is deactivated.
#include <cstdint>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace sk {

class Component;

class RoutineScheduler {
 public:
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, Routine routine, bool invokeCall = false);
  void Stop(RoutineHandle handle);
  void StopAll(const Component* owner, bool onlyInvokeCalls = false);
  void StopAllOwnedByObject(const class GameObject* object);
  bool IsRunning(RoutineHandle handle) const;
  size_t Count() const;

  // The moments at which waiting routines are resumed.
  void ResumeFixedStep();   // after a physics step
  void ResumeFrame();       // after Update: frames, times, conditions, delayed calls
  void ResumeEndOfFrame();  // after rendering

  // Used by a parent awaiting a child.
  bool StartChild(Routine::Handle parent, Routine::Handle child);

 private:
  struct Entry {
    uint64_t Id;
    Routine::Handle Handle;
    Ref<Component> Owner;
    uint64_t ParentId = 0;
    bool InvokeCall = false;
    bool Finished = false;
  };
  bool IsDue(const Entry& entry, WaitKind phase) const;
  void Resume(size_t index);
  void Finish(size_t index);
  void Compact();
  void ResumeWhere(WaitKind phase);
  Entry* FindByHandle(Routine::Handle handle);
  Entry* FindById(uint64_t id);
  bool IsExecuting(uint64_t id) const;
  // Entries are only erased when no call of the scheduler is under way (depth 0), so indices
  // stay valid while routines run, stop and start each other.
  void Enter() { ++depth_; }
  void Leave();

  std::vector<Entry> entries_;
  // Routines whose code is running now, innermost last. One of them that is stopped keeps its
  // frame until it suspends: destroying a running coroutine would pull the stack from under it.
  std::vector<uint64_t> executing_;
  std::vector<Routine::Handle> stoppedWhileRunning_;
  uint64_t nextId_ = 1;
  int depth_ = 0;
};

}  // namespace sk
