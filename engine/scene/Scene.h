#pragma once
// Scene: the objects of one loaded scene file (or of objects that survive scene changes).
// It owns its objects; they are listed in creation order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"

namespace sk {

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  std::vector<GameObject*> RootObjects() const;
  // Every object, children included, in creation order (destroyed ones excluded).
  std::vector<GameObject*> AllObjects() const;
  size_t ObjectCount() const { return objects_.size(); }

  // By name at the root, or by path from a root ("Car_3/CarSFX/EngineSource").
  GameObject* Find(std::string_view nameOrPath) const;

  // Takes ownership of an object built elsewhere (the loader builds off-scene first).
  GameObject* Adopt(std::unique_ptr<GameObject> object);
  // Gives up ownership (an object moving to another scene).
  std::unique_ptr<GameObject> Release(GameObject* object);
  // Deletes objects marked destroyed; lifecycle calls have already been made.
  void DeleteDestroyed();
  // Tears everything down: OnDisable and OnDestroy of every component, then deletion.
  void DestroyAll();

 private:
  friend class GameObject;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace sk

#include "engine/scene/Engine.h"

namespace sk {

template <typename T>
T* GameObject::FindObjectOfType(bool includeInactive) {
  for (Scene* scene : Engine::Get().LoadedScenes())
    for (GameObject* object : scene->AllObjects())
      if (includeInactive || object->ActiveInHierarchy())
        for (const auto& component : object->Components())
          if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->IsDestroyed()) return typed;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> result;
  for (Scene* scene : Engine::Get().LoadedScenes())
    for (GameObject* object : scene->AllObjects())
      if (includeInactive || object->ActiveInHierarchy())
        for (const auto& component : object->Components())
          if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->IsDestroyed())
            result.push_back(typed);
  return result;
}

}  // namespace sk
