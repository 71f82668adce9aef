/*
 * Owns the scene's objects through unique_ptrs and hands out raw pointers, which stay valid while
 * the object lives because only the owning pointers move inside objects_. An object enters through
 * Adopt and leaves either alive, through Release, or by being marked destroyed and later freed in
 * DeleteDestroyed. Lookups skip marked objects that still await deletion. DestroyAll runs the
 * teardown callbacks itself, then uses the same deletion pass.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/Guard.h"
#include "engine/scene/RoutineScheduler.h"

namespace sk {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { DestroyAll(); }

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> roots;
  for (const auto& object : objects_)
    if (!object->IsDestroyed() && !object->GetTransform().Parent()) roots.push_back(object.get());
  return roots;
}

std::vector<GameObject*> Scene::AllObjects() const {
  std::vector<GameObject*> all;
  all.reserve(objects_.size());
  for (const auto& object : objects_)
    if (!object->IsDestroyed()) all.push_back(object.get());
  return all;
}

// A path "Car/Body" splits at the first slash into root "Car" and remainder "Body". When a root of
// that name lacks the remainder, the loop goes on, so a later root with the same name can still
// match.
GameObject* Scene::Find(std::string_view nameOrPath) const {
  if (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  std::string_view rootName = nameOrPath.substr(0, slash);
  for (const auto& object : objects_) {
    if (object->IsDestroyed() || object->GetTransform().Parent() || object->Name != rootName) continue;
    if (slash == std::string_view::npos) return object.get();
    if (Transform* found = object->GetTransform().Find(nameOrPath.substr(slash + 1))) return &found->GetGameObject();
  }
  return nullptr;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object) {
  GameObject* raw = object.get();
  raw->scene_ = this;
  objects_.push_back(std::move(object));
  return raw;
}

// Moves only this one entry: the object's children stay in this scene until released themselves.
// Returns null when the object is not listed here.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [object](const auto& p) { return p.get() == object; });
  if (it == objects_.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  objects_.erase(it);
  owned->scene_ = nullptr;
  return owned;
}

void Scene::DeleteDestroyed() {
  // Children are deleted with the same pass; detach each destroyed subtree from a live parent.
  for (const auto& object : objects_) {
    if (!object->IsDestroyed()) continue;
    Transform* parent = object->GetTransform().Parent();
    // A live parent outlives this pass, so its list must drop the child before the child's
    // transform is freed.
    if (parent && !parent->GetGameObject().IsDestroyed()) std::erase(parent->children_, &object->GetTransform());
  }
  std::vector<std::unique_ptr<GameObject>> doomed;
  for (auto& object : objects_)
    if (object->IsDestroyed()) doomed.push_back(std::move(object));
  std::erase_if(objects_, [](const auto& p) { return !p; });
  // Delete children before parents so no transform points at a deleted parent.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    Transform& transform = (*it)->GetTransform();
    transform.parent_ = nullptr;
    transform.children_.clear();
    it->reset();
  }
}

void Scene::DestroyAll() {
  // Teardown callbacks may create objects; repeat until nothing is left (bounded).
  for (int round = 0; round < 8 && !objects_.empty(); ++round) {
    // Fixed before the callbacks run: an object they append lies beyond count, is left alone by
    // both loops and gets its own teardown next round. Access is by index because appending may
    // reallocate objects_.
    const size_t count = objects_.size();
    for (size_t i = 0; i < count; ++i) {
      GameObject* object = objects_[i].get();
      if (object->IsDestroyed()) continue;
      for (size_t k = 0; k < object->Components().size(); ++k) {
        Component* c = object->Components()[k].get();
        if (c->live_) {
          c->live_ = false;
          if (Engine::Exists()) Engine::Get().UnregisterLive(c);
          Guarded(c, "OnDisable", [c] { c->OnDisable(); });
        }
      }
    }
    // A second loop, so the OnDisable calls of this round are over before its first OnDestroy.
    for (size_t i = 0; i < count; ++i) {
      GameObject* object = objects_[i].get();
      if (object->IsDestroyed()) continue;
      for (size_t k = 0; k < object->Components().size(); ++k) {
        Component* c = object->Components()[k].get();
        if (c->awoken_ && !c->destroyed_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
        c->destroyed_ = true;
        if (Engine::Exists()) Engine::Get().Routines().StopAll(c);
      }
      object->destroyed_ = true;
    }
    DeleteDestroyed();
  }
}

}  // namespace sk
