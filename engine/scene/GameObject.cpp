/*
 * Builds scene objects and keeps their components' lifecycle in step with the active and enabled
 * flags. Creating, attaching and switching objects on or off all lead to RefreshComponent, which
 * compares what a component has already been told with what should hold now and makes the calls
 * still missing. Removing a single component goes through RemoveComponent, at once or from the
 * engine's queue. These calls run game code that may delete components or objects, so the refresh
 * loops walk Ref handles. An adopting scene owns the object, and the object owns its components.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Guard.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Scene.h"

namespace sk {

GameObject::GameObject(std::string name, Scene* scene) : Name(std::move(name)), scene_(scene) {}

GameObject::~GameObject() {
  // Components go first (their destructors may still look at the object), Transform last.
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Scene* scene = parent ? parent->GetGameObject().scene_ : &Engine::Get().ActiveScene();
  std::unique_ptr<GameObject> object(new GameObject(std::move(name), scene));
  GameObject* raw = object.get();
  // While this is false RefreshComponent returns at once, so attaching the Transform triggers no
  // Awake. BeginLife sets it again once the object has its scene and its parent.
  raw->alive_ = false;
  raw->transform_ = static_cast<Transform*>(raw->Attach(std::make_unique<Transform>(), nullptr, 0));
  scene->Adopt(std::move(object));
  if (parent) raw->transform_->SetParent(parent, false);
  raw->BeginLife();
  return raw;
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name) {
  std::unique_ptr<GameObject> object(new GameObject(std::move(name), nullptr));
  object->alive_ = false;
  object->transform_ = static_cast<Transform*>(object->Attach(std::make_unique<Transform>(), nullptr, 0));
  return object;
}

void GameObject::BeginLife() {
  alive_ = true;
  // Reads the parent's flag, so a parent must begin its life before its children; the recursion
  // below runs top down for that reason.
  activeInHierarchy_ =
      activeSelf_ && (!transform_->Parent() || transform_->Parent()->GetGameObject().activeInHierarchy_);
  RefreshComponents();
  for (size_t i = 0; i < transform_->ChildCount(); ++i) transform_->GetChild(i)->GetGameObject().BeginLife();
}

void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const Transform* parent = transform_->Parent();
  // A root has no parent to switch it off, so its own flag alone decides.
  UpdateActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  // Every flag of the subtree changes first, then the components hear of it, so an Awake or
  // OnEnable already sees its children as active.
  std::vector<Ref<GameObject>> changed;
  CollectActivationChanges(parentActive, changed);
  // A callback for an earlier entry may have deleted or destroyed a later one, so each is checked
  // again just before its turn.
  for (auto& ref : changed) {
    GameObject* object = ref.Get();
    if (!object || object->destroyed_ || !object->alive_) continue;
    if (!object->activeInHierarchy_ && Engine::Exists()) Engine::Get().Routines().StopAllOwnedByObject(object);
    object->RefreshComponents();
  }
}

void GameObject::CollectActivationChanges(bool parentActive, std::vector<Ref<GameObject>>& changed) {
  bool now = parentActive && activeSelf_;
  // Nothing below can change when this object's effective state stays the same. A child with its
  // own flag off under a parent being switched on gives true && false = false, as before, and its
  // subtree is skipped.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  changed.push_back(this);
  for (Transform* child : transform_->Children()) child->GetGameObject().CollectActivationChanges(now, changed);
}

void GameObject::RefreshComponents() {
  // Handles, not pointers: a component may remove itself or others from its Awake.
  std::vector<Ref<Component>> components;
  components.reserve(components_.size());
  // Works on a snapshot, since an Awake that adds a component may reallocate components_. The
  // newcomer misses nothing: Attach refreshes it itself.
  for (const auto& component : components_) components.push_back(component.get());
  for (auto& ref : components)
    if (Component* c = ref.Get()) RefreshComponent(c);
}

// Can be called repeatedly: awoken_ allows one Awake per component, and live_ lets OnEnable and
// OnDisable run only on a change. Each flag is set before its callback, so a nested refresh does
// not repeat the call.
void GameObject::RefreshComponent(Component* c) {
  if (!alive_ || c->destroyed_ || destroyed_) return;
  Ref<Component> handle(c);
  if (activeInHierarchy_ && !c->awoken_) {
    c->awoken_ = true;
    Guarded(c, "Awake", [c] { c->Awake(); });
    if (!handle || c->destroyed_ || destroyed_) return;  // removed itself at once
  }
  // Read after Awake, so a component that switched itself off there gets no OnEnable.
  bool wantLive = activeInHierarchy_ && c->enabled_;
  if (wantLive && !c->live_) {
    c->live_ = true;
    Engine::Get().RegisterLive(c);
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
    if (!handle) return;
    // OnEnable may have switched the component off again, hence the new look at live_. Switching
    // off and on before the first Start leaves startQueued_ set, so there is still one queue
    // entry.
    if (c->live_ && !c->started_ && !c->startQueued_) Engine::Get().QueueStart(c);
  } else if (!wantLive && c->live_) {
    c->live_ = false;
    Engine::Get().UnregisterLive(c);
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
  }
}

Component* GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type, uint32_t phases) {
  Component* c = component.get();
  // The fields are filled before RefreshComponent, because Awake may use the owner and
  // RegisterLive reads phases_ to choose the phase lists.
  c->owner_ = this;
  c->type_ = type ? type : TypeRegistry::Find(typeid(*c));
  c->creationOrder_ = Engine::Exists() ? Engine::Get().NextCreationOrder() : 0;
  c->phases_ = phases;
  components_.push_back(std::move(component));
  Ref<Component> handle(c);
  RefreshComponent(c);
  return handle.Get();  // null when the component removed itself in its Awake
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.Create) {
    Log::Error("[{0}] {1} is not a component type", Name, type.Name);
    return nullptr;
  }
  if (type.CppType && *type.CppType == typeid(Transform)) {
    Log::Error("[{0}] an object has exactly one Transform", Name);
    return nullptr;
  }
  return Attach(type.Create(), &type, type.Phases);
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (const auto& component : components_) {
    if (component->IsDestroyed()) continue;
    // Walks up the base types, so the name of a base type also finds a component derived from it.
    for (const TypeInfo* t = component->Type(); t; t = t->Base)
      if (t->Name == typeName) return component.get();
  }
  return nullptr;
}

void GameObject::RemoveComponent(Component* c) {
  if (c->destroyed_) return;
  if (c->live_) {
    c->live_ = false;
    Engine::Get().UnregisterLive(c);
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
  }
  // Set before OnDestroy, so a removal of the same component from inside that call returns at the
  // top instead of running twice.
  c->destroyed_ = true;
  if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  Engine::Get().Routines().StopAll(c);
  // Searched only now, because the callbacks may have added or removed components and shifted the
  // positions. Erasing the entry deletes the component, so c must not be used afterwards.
  auto it = std::find_if(components_.begin(), components_.end(), [c](const auto& p) { return p.get() == c; });
  if (it != components_.end()) components_.erase(it);
}

GameObject* GameObject::ParentObject() const {
  Transform* parent = transform_->Parent();
  return parent ? &parent->GetGameObject() : nullptr;
}

std::string GameObject::Path() const {
  std::string path = Name;
  // Builds the path from the leaf upwards: "Wheel" becomes "Car/Wheel", then "Garage/Car/Wheel".
  for (const Transform* t = transform_->Parent(); t; t = t->Parent()) path = t->GetGameObject().Name + "/" + path;
  return path;
}

void GameObject::CollectInChildren(std::vector<GameObject*>& out, bool includeInactive) const {
  // An inactive object ends the descent, as nothing below it can be active in the hierarchy. The
  // order is parent before children, which decides the match GetComponentInChildren returns.
  if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
  out.push_back(const_cast<GameObject*>(this));
  for (const Transform* child : transform_->Children()) child->GetGameObject().CollectInChildren(out, includeInactive);
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  for (Scene* scene : Engine::Get().LoadedScenes()) {
    // A name with a slash is resolved as a path by each scene in turn; an inactive match does not
    // end the search, and the next scene is tried.
    if (nameOrPath.find('/') != std::string_view::npos) {
      GameObject* found = scene->Find(nameOrPath);
      if (found && found->ActiveInHierarchy()) return found;
      continue;
    }
    for (GameObject* object : scene->AllObjects())
      if (object->ActiveInHierarchy() && object->Name == nameOrPath) return object;
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (Scene* scene : Engine::Get().LoadedScenes())
    for (GameObject* object : scene->AllObjects())
      if (object->ActiveInHierarchy() && object->Tag == tag) return object;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> result;
  for (Scene* scene : Engine::Get().LoadedScenes())
    for (GameObject* object : scene->AllObjects())
      if (object->ActiveInHierarchy() && object->Tag == tag) result.push_back(object);
  return result;
}

void GameObject::Destroy(GameObject* object) {
  // Only queued: the object stays usable until ProcessDestroyed runs, and queueing it twice is
  // harmless because the second entry finds it gone or marked destroyed.
  if (object) Engine::Get().QueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
  if (component) Engine::Get().QueueDestroy(component);
}

void GameObject::DestroyImmediate(Component* component) {
  if (!component) return;
  // Refused because transform_ is dereferenced without a check throughout this class.
  if (dynamic_cast<Transform*>(component)) {
    Log::Error("[{0}] a Transform cannot be removed", component->Name());
    return;
  }
  component->GetGameObject().RemoveComponent(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // The whole tree moves even when a child is passed, so parent and children are never split
  // between scenes.
  GameObject* root = &object->GetTransform().Root()->GetGameObject();
  Engine& engine = Engine::Get();
  Scene* from = root->scene_;
  Scene* to = &engine.PersistentScene();
  if (from == to || !from) return;
  root->MoveTreeTo(to);
}

void GameObject::MoveTreeTo(Scene* to) {
  std::vector<GameObject*> tree;
  // Inactive members are included, otherwise they would stay in the old scene and be torn down
  // with it.
  CollectInChildren(tree, true);
  for (GameObject* member : tree) {
    Scene* from = member->scene_;
    // Ownership passes from one scene to the other member by member; those already in the target
    // are left alone.
    if (from && from != to)
      if (auto owned = from->Release(member)) to->Adopt(std::move(owned));
  }
}

}  // namespace sk
