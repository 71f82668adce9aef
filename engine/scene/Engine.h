#pragma once
// The engine's main loop and its services. One Engine exists at a time (the game's, or a
// test's); its services are reached through one named accessor each.
//
// Order within one frame:
//   0. modules' OnFrameBegin (input sampling)
//   1. pending Starts
//   2. as many physics steps as game time calls for, each: FixedUpdate of all ->
//      modules' OnFixedStep (simulation, collision and trigger callbacks) -> routines
//      waiting for the physics step
//   3. Update of all
//   4. routines waiting a frame, a time or a condition, and delayed calls, that are due
//   5. LateUpdate of all
//   6. modules' OnRender
//   7. routines waiting for the end of the frame
//   8. destruction of what was destroyed during the frame; then modules' OnFrameEnd
// Within one phase components run in creation order.
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/Phase.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace sk {

class Component;
class GameObject;
class Scene;
class RoutineScheduler;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static bool Exists();
  // The time service.
  static Time& Clock() { return Get().time_; }

  // Runs one frame that lasted `realSeconds` of real time.
  void Frame(double realSeconds);
  // Whether the frame's phases are running (false again from the modules' OnFrameEnd on).
  bool InFrame() const { return inFrame_; }
  // Runs frames of a fixed length until `seconds` of real time have passed (tests).
  void RunFor(double seconds, double frameSeconds = 1.0 / 60.0);

  Scene& ActiveScene() { return *active_; }
  Scene& PersistentScene() { return *persistent_; }
  std::vector<Scene*> LoadedScenes() const;
  // Replaces the active scene; the old one is torn down (its objects get OnDisable/OnDestroy).
  void ReplaceActiveScene(std::unique_ptr<Scene> scene);

  template <typename T, typename... Args>
  T& AddModule(Args&&... args) {
    auto module = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *module;
    moduleIndex_[typeid(T)] = module.get();
    modules_.push_back(std::move(module));
    return ref;
  }
  template <typename T>
  T* GetModule() const {
    auto it = moduleIndex_.find(typeid(T));
    return it == moduleIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // The game asks to be closed; the application's loop ends after the current frame.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  RoutineScheduler& Routines() { return *routines_; }
  // The index of the phase being run; routines compare it to decide when they are due.
  uint64_t PhaseTick() const { return phaseTick_; }
  // Changes every time a component comes to life (enabled on an active object) or stops being
  // live (disabled, its object switched off, destroyed). A search of the scene for components
  // that live can be skipped while this stays the same.
  uint64_t LiveChanges() const { return liveChanges_; }

  // Called by objects and components.
  void RegisterLive(Component* component);    // after OnEnable
  void UnregisterLive(Component* component);  // before OnDisable
  void QueueStart(Component* component);
  void Forget(Component* component);  // a component is being deleted
  void QueueDestroy(GameObject* object);
  void QueueDestroy(Component* component);
  uint64_t NextCreationOrder() { return ++creationCounter_; }
  // Runs the destruction phase now (tests and scene teardown).
  void ProcessDestroyed();

 private:
  void RunPhase(uint32_t phase);
  void MergePending(uint32_t phase);
  void RunStarts();
  void FixedStep();

  Time time_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::unordered_map<std::type_index, EngineModule*> moduleIndex_;
  std::unique_ptr<RoutineScheduler> routines_;
  // Per phase: live components in creation order (null where removed), plus newcomers.
  std::vector<Component*> phaseLists_[PhaseCount];
  std::vector<Component*> phasePending_[PhaseCount];
  bool phaseHoles_[PhaseCount] = {};
  std::vector<Ref<Component>> startQueue_;  // by handle: a queued component may be deleted first
  // Handles, not pointers: a queued target may be deleted before the frame ends (a scene
  // replaced, an immediate removal).
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  uint64_t creationCounter_ = 0;
  uint64_t phaseTick_ = 0;
  uint64_t liveChanges_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace sk
