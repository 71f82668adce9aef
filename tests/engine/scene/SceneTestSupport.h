#pragma once
// Shared pieces of the object-model tests: a call journal, a component that writes every
// moment into it, and a module that writes the engine's own moments.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Scene.h"

namespace sktest {

// The calls of one test, in the order they happened.
struct Journal {
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Add(std::string line) { Lines().push_back(std::move(line)); }
  static void Clear() { Lines().clear(); }
  // Lines starting with `prefix`, in order.
  static std::vector<std::string> With(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : Lines())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
};

// Writes "<Label>.<Moment>" for every moment of its life.
class RecorderComponent : public sk::Component {
 public:
  std::string Label = "R";

  void Awake() override { Journal::Add(Label + ".Awake"); }
  void OnEnable() override { Journal::Add(Label + ".OnEnable"); }
  void Start() override { Journal::Add(Label + ".Start"); }
  void FixedUpdate() override { Journal::Add(Label + ".FixedUpdate"); }
  void Update() override { Journal::Add(Label + ".Update"); }
  void LateUpdate() override { Journal::Add(Label + ".LateUpdate"); }
  void OnDisable() override { Journal::Add(Label + ".OnDisable"); }
  void OnDestroy() override { Journal::Add(Label + ".OnDestroy"); }
};

// Writes the engine's module moments.
class RecorderModule : public sk::EngineModule {
 public:
  bool Frames = false;  // also OnFrameBegin / OnFrameEnd
  void OnFrameBegin() override {
    if (Frames) Journal::Add("Module.OnFrameBegin");
  }
  void OnFixedStep() override { Journal::Add("Module.OnFixedStep"); }
  void OnRender() override { Journal::Add("Module.OnRender"); }
  void OnFrameEnd() override {
    if (Frames) Journal::Add("Module.OnFrameEnd");
  }
};

// An object with one recorder labelled `label`; the label is set before Awake can be seen,
// so the object is created inactive, labelled, then activated when `active`.
template <typename T = RecorderComponent>
T* MakeRecorder(const std::string& label, sk::Transform* parent = nullptr, bool active = true) {
  sk::GameObject* object = sk::GameObject::Create(label, parent);
  object->SetActive(false);
  auto* recorder = object->AddComponent<T>();
  recorder->Label = label;
  if (active) object->SetActive(true);
  return recorder;
}

constexpr double Step = 0.02;  // the default physics step

}  // namespace sktest
