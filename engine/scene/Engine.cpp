#include "engine/scene/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/scene/Guard.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Scene.h"

namespace sk {

namespace {
Engine* current = nullptr;
constexpr uint32_t PhaseBits[PhaseCount] = {PhaseUpdate, PhaseLateUpdate, PhaseFixedUpdate};
constexpr int UpdateIndex = 0, LateUpdateIndex = 1, FixedUpdateIndex = 2;
}  // namespace

Engine::Engine() : routines_(std::make_unique<RoutineScheduler>()), previous_(current) {
  current = this;
  active_ = std::make_unique<Scene>("Untitled", -1);
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
}

Engine::~Engine() {
  // Scenes go first: their components still talk to the modules while being torn down.
  // Both stay in place while they are torn down, so an object made by a teardown call (debris
  // left by an OnDestroy) lands in a scene that is still there and is torn down with it.
  for (auto& module : modules_) module->OnSceneUnloading(*active_);
  for (auto& module : modules_) module->OnSceneUnloading(*persistent_);
  active_->DestroyAll();
  persistent_->DestroyAll();
  active_->DestroyAll();
  active_.reset();
  persistent_.reset();
  routines_.reset();
  while (!modules_.empty()) modules_.pop_back();
  current = previous_;
}

Engine& Engine::Get() {
  assert(current && "no Engine exists");
  return *current;
}

bool Engine::Exists() { return current != nullptr; }

std::vector<Scene*> Engine::LoadedScenes() const { return {active_.get(), persistent_.get()}; }

void Engine::ReplaceActiveScene(std::unique_ptr<Scene> scene) {
  for (auto& module : modules_) module->OnSceneUnloading(*active_);
  std::unique_ptr<Scene> old = std::move(active_);
  // The new scene is active while the old one tears down, so objects made then land in it.
  active_ = std::move(scene);
  old.reset();
}

void Engine::RegisterLive(Component* component) {
  ++liveChanges_;
  for (int p = 0; p < PhaseCount; ++p)
    if (component->phases_ & PhaseBits[p]) phasePending_[p].push_back(component);
}

void Engine::UnregisterLive(Component* component) {
  ++liveChanges_;
  for (int p = 0; p < PhaseCount; ++p) {
    if (!(component->phases_ & PhaseBits[p])) continue;
    std::erase(phasePending_[p], component);
    auto& list = phaseLists_[p];
    // The list is in creation order; find the component by binary search over live entries.
    auto it = std::lower_bound(list.begin(), list.end(), component, [](Component* a, Component* b) {
      return a == nullptr || (b != nullptr && a->creationOrder_ < b->creationOrder_);
    });
    if (it != list.end() && *it == component) {
      *it = nullptr;
      phaseHoles_[p] = true;
    } else {
      auto found = std::find(list.begin(), list.end(), component);
      if (found != list.end()) {
        *found = nullptr;
        phaseHoles_[p] = true;
      }
    }
  }
}

void Engine::QueueStart(Component* component) {
  component->startQueued_ = true;
  startQueue_.emplace_back(component);
}

void Engine::QueueDestroy(GameObject* object) {
  if (!object->IsDestroyed()) destroyObjects_.emplace_back(object);
}

void Engine::QueueDestroy(Component* component) {
  if (!component->IsDestroyed()) destroyComponents_.emplace_back(component);
}

void Engine::MergePending(uint32_t phase) {
  auto& pending = phasePending_[phase];
  auto& list = phaseLists_[phase];
  if (pending.empty() && !phaseHoles_[phase]) return;
  if (phaseHoles_[phase]) {
    std::erase(list, nullptr);
    phaseHoles_[phase] = false;
  }
  if (pending.empty()) return;
  // Only started components take part in the frame; the others wait in the pending list.
  std::vector<Component*> ready, waiting;
  for (Component* c : pending) (c->started_ ? ready : waiting).push_back(c);
  pending = std::move(waiting);
  if (ready.empty()) return;
  auto byOrder = [](Component* a, Component* b) { return a->creationOrder_ < b->creationOrder_; };
  std::sort(ready.begin(), ready.end(), byOrder);
  ready.erase(std::unique(ready.begin(), ready.end()), ready.end());
  std::vector<Component*> merged;
  merged.reserve(list.size() + ready.size());
  std::merge(list.begin(), list.end(), ready.begin(), ready.end(), std::back_inserter(merged), byOrder);
  list = std::move(merged);
}

void Engine::RunPhase(uint32_t phase) {
  MergePending(phase);
  ++phaseTick_;
  auto& list = phaseLists_[phase];
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (!c || !c->live_) continue;
    switch (phase) {
      case UpdateIndex:
        Guarded(c, "Update", [c] { c->Update(); });
        break;
      case LateUpdateIndex:
        Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
        break;
      case FixedUpdateIndex:
        Guarded(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        break;
    }
  }
}

void Engine::RunStarts() {
  for (int round = 0; !startQueue_.empty() && round < 64; ++round) {
    // Handles, not pointers: a Start may remove another component at once.
    std::vector<Ref<Component>> queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& ref : queue) {
      Component* c = ref.Get();
      if (!c) continue;
      c->startQueued_ = false;
      if (c->destroyed_ || c->started_) continue;
      if (!c->live_) continue;  // disabled again before its start; queued anew when enabled
      c->started_ = true;
      Guarded(c, "Start", [c] { c->Start(); });
    }
  }
}

void Engine::FixedStep() {
  time_.InFixedStep = true;
  time_.FixedTimeNanos += time_.FixedStepNanos;
  ++time_.FixedSteps;
  RunStarts();
  RunPhase(FixedUpdateIndex);
  ++phaseTick_;
  for (auto& module : modules_) module->OnFixedStep();
  ++phaseTick_;
  routines_->ResumeFixedStep();
  time_.InFixedStep = false;
}

void Engine::Frame(double realSeconds) {
  const int64_t real = std::max<int64_t>(0, Time::ToNanos(realSeconds));
  time_.RealTimeNanos += real;
  time_.UnscaledDeltaNanos = std::min(real, time_.MaxDeltaNanos);
  time_.DeltaNanos = static_cast<int64_t>(std::llround(static_cast<double>(time_.UnscaledDeltaNanos) * time_.Scale));
  time_.FrameTimeNanos += time_.DeltaNanos;
  ++time_.Frames;

  inFrame_ = true;
  for (auto& module : modules_) module->OnFrameBegin();
  ++phaseTick_;
  RunStarts();
  // As many physics steps as bring the physics clock up to the frame's game time.
  while (time_.FixedStepNanos > 0 && time_.FixedTimeNanos + time_.FixedStepNanos <= time_.FrameTimeNanos) FixedStep();
  RunPhase(UpdateIndex);
  ++phaseTick_;
  routines_->ResumeFrame();
  RunPhase(LateUpdateIndex);
  ++phaseTick_;
  for (auto& module : modules_) module->OnRender();
  ++phaseTick_;
  routines_->ResumeEndOfFrame();
  ProcessDestroyed();
  inFrame_ = false;
  for (auto& module : modules_) module->OnFrameEnd();
}

void Engine::RunFor(double seconds, double frameSeconds) {
  const int64_t frames = std::llround(seconds / frameSeconds);
  for (int64_t i = 0; i < frames; ++i) Frame(frameSeconds);
}

namespace {

void CollectTree(GameObject* object, std::vector<GameObject*>& out) {
  out.push_back(object);
  for (Transform* child : object->GetTransform().Children()) CollectTree(&child->GetGameObject(), out);
}

}  // namespace

void Engine::ProcessDestroyed() {
  for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
    // Components first; an object destroyed in the same frame takes the rest. A queued
    // target may have gone earlier in this pass: every one is looked up through its handle.
    std::vector<Ref<Component>> componentRefs = std::move(destroyComponents_);
    destroyComponents_.clear();
    std::vector<Ref<GameObject>> objectRefs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : componentRefs)
      if (Component* c = ref.Get(); c && !c->IsDestroyed() && !dynamic_cast<Transform*>(c))
        c->GetGameObject().RemoveComponent(c);
    std::vector<Scene*> touched;
    for (auto& ref : objectRefs) {
      GameObject* root = ref.Get();
      if (!root || root->IsDestroyed()) continue;
      std::vector<GameObject*> tree;
      CollectTree(root, tree);
      for (GameObject* object : tree)
        for (size_t k = 0; k < object->components_.size(); ++k) {
          Component* c = object->components_[k].get();
          if (c->live_) {
            c->live_ = false;
            UnregisterLive(c);
            Guarded(c, "OnDisable", [c] { c->OnDisable(); });
          }
        }
      for (GameObject* object : tree) {
        for (size_t k = 0; k < object->components_.size(); ++k) {
          Component* c = object->components_[k].get();
          if (c->awoken_ && !c->destroyed_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
          c->destroyed_ = true;
          routines_->StopAll(c);
        }
        object->destroyed_ = true;
        if (object->scene_ && std::find(touched.begin(), touched.end(), object->scene_) == touched.end())
          touched.push_back(object->scene_);
      }
    }
    for (Scene* scene : touched) scene->DeleteDestroyed();
  }
}

void Engine::Forget(Component* component) {
  // The start queue holds handles, which test false by themselves once the component is gone.
  if (component->live_) UnregisterLive(component);
}

}  // namespace sk
