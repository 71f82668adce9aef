#pragma once
// Component: base of everything attached to a game object. The engine calls its moments in a
// fixed order every frame (see Engine.h); within one moment components run in creation order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Phase.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace sk {

class GameObject;
class Transform;
class TypeInfo;
struct Collision;
class Collider;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& GetGameObject() const { return *owner_; }
  Transform& GetTransform() const;
  const std::string& Name() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  // Lookups on the owning object, its children and its parents.
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Routines owned by this component; they stop when it is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  // Delayed and repeating calls (routines underneath). rate <= 0 means once.
  RoutineHandle Invoke(std::function<void()> call, float delaySeconds, bool realTime = false);
  RoutineHandle InvokeRepeating(std::function<void()> call, float delaySeconds, float rateSeconds,
                                bool realTime = false);
  void CancelInvoke();

  // The moments. Overrides must stay public so the engine can see which ones a type has.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnJointBreak(float /*breakForce*/) {}
  virtual void OnDestroy() {}
  virtual void OnPreCull() {}
  virtual void OnPreRender() {}
  // A reflected field was set from outside while the component lives (the debug inspector):
  // a component that copies fields into something else (a physics body, a shape) does it again.
  virtual void OnFieldsEdited() {}

  // The reflected type of this component (null for types built only in code).
  const TypeInfo* Type() const { return type_; }
  uint64_t CreationOrder() const { return creationOrder_; }
  uint32_t Phases() const { return phases_; }
  bool IsDestroyed() const { return destroyed_; }

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scene;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint64_t creationOrder_ = 0;
  uint32_t phases_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable has run and OnDisable not since
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  bool invokeMarks_ = false;
};

// Which moments a type overrides, found from the types of its member functions.
template <typename T>
constexpr uint32_t PhasesOf() {
  uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= PhaseUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= PhaseLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= PhaseFixedUpdate;
  using Report = void (Component::*)(const Collision&);
  using Touch = void (Component::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), Report>) mask |= PhaseCollisionEnter;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay), Report>) mask |= PhaseCollisionStay;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit), Report>) mask |= PhaseCollisionExit;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), Touch>) mask |= PhaseTriggerEnter;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), Touch>) mask |= PhaseTriggerExit;
  return mask;
}

}  // namespace sk

#include "engine/scene/GameObject.h"

namespace sk {

template <typename T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace sk
