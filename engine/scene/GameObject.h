#pragma once
// GameObject: a named object of a scene with a tag, a layer, an active flag, a Transform and a
// list of components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"

namespace sk {

class Component;
class Transform;
class Scene;
class TypeInfo;

class GameObject : public Object {
 public:
  // Creates an object in the active scene (under parent when given); active, layer 0.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  ~GameObject() override;

  std::string Name;
  std::string Tag = "Untagged";
  // The template file this object is the root of an instance of ("templates/cars/Pickup.json"),
  // empty for an object that was not made from a template.
  std::string TemplatePath;

  int Layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31

  Transform& GetTransform() const { return *transform_; }
  Scene* GetScene() const { return scene_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view tag) const { return Tag == tag; }
  bool IsDestroyed() const { return destroyed_; }

  // Components.
  template <typename T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // The object of the parent transform, or null at the root.
  GameObject* ParentObject() const;
  // Path from the scene root, names joined with '/'.
  std::string Path() const;

  // Lookups in the active scene (and the objects that survive scene changes).
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  template <typename T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <typename T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

  // Destruction happens at the end of the frame (children and components with it).
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  // Immediate removal of one component; the object stays.
  static void DestroyImmediate(Component* component);
  // Marks a root object to survive scene changes.
  static void DontDestroyOnLoad(GameObject* object);

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  friend class Engine;
  GameObject(std::string name, Scene* scene);
  Component* Attach(std::unique_ptr<Component> component, const TypeInfo* type, uint32_t phases);
  void UpdateActiveInHierarchy(bool parentActive);
  void CollectActivationChanges(bool parentActive, std::vector<Ref<GameObject>>& changed);
  void CollectInChildren(std::vector<GameObject*>& out, bool includeInactive) const;
  // Hands this object and everything below it to another scene.
  void MoveTreeTo(Scene* to);
  // Brings a component's Awake / OnEnable / OnDisable state in line with its flags.
  void RefreshComponent(Component* component);
  void RefreshComponents();
  // Tears a component down (OnDisable, OnDestroy, routines) and removes it.
  void RemoveComponent(Component* component);

  Scene* scene_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool alive_ = true;  // false while the loader builds it: no lifecycle calls yet

 public:
  // For the loader: an object that belongs to no scene and gets no calls until BeginLife.
  static std::unique_ptr<GameObject> CreateDetached(std::string name);
  // Starts the life of a detached tree that a scene has adopted: Awake, OnEnable.
  void BeginLife();
};

}  // namespace sk

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace sk {

template <typename T>
T* GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T*>(Attach(std::make_unique<T>(), nullptr, PhasesOf<T>()));
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& component : components_)
    if (!component->IsDestroyed())
      if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> result;
  for (const auto& component : components_)
    if (!component->IsDestroyed())
      if (auto* typed = dynamic_cast<T*>(component.get())) result.push_back(typed);
  return result;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<GameObject*> objects;
  CollectInChildren(objects, includeInactive);
  for (GameObject* object : objects)
    if (T* found = object->GetComponent<T>()) return found;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<GameObject*> objects;
  CollectInChildren(objects, includeInactive);
  std::vector<T*> result;
  for (GameObject* object : objects)
    for (T* found : object->GetComponents<T>()) result.push_back(found);
  return result;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* object = this; object; object = object->ParentObject())
    if (T* found = object->GetComponent<T>()) return found;
  return nullptr;
}

}  // namespace sk
