#pragma once
// A field naming an object template: {"template": "templates/cars/Sports.json"}. The template is
// read when the field is read (a missing one is a load error) and instanced on demand.
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/LoadError.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Reflect.h"

namespace sk {

template <typename T = GameObject>
class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(std::string path) : Path(std::move(path)) {}

  explicit operator bool() const { return !Path.empty(); }
  // The component T on the root of a new instance (or the root object itself for GameObject);
  // null, with an error line, when the template cannot be built or lacks T.
  T* Instantiate(Transform* parent = nullptr) const {
    if (Path.empty()) return nullptr;
    GameObject* root = nullptr;
    try {
      root = SceneLoader::Instantiate(*SceneLoader::LoadTemplate(Path), Path, parent);
    } catch (const LoadError& e) {
      Log::Error("{0}", e.what());
      return nullptr;
    }
    if (!root) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return root;
    } else {
      T* component = root->GetComponent<T>();
      if (!component) Log::Error("{0}: the template's root has no such component", Path);
      return component;
    }
  }
  // Whether the template's root carries a component of this type name (without building it).
  bool RootHas(const std::string& typeName) const {
    try {
      auto description = SceneLoader::LoadTemplate(Path);
      if (!description->contains("components")) return false;
      for (const auto& entry : (*description)["components"]) {
        const TypeInfo* type = TypeRegistry::Find(entry.value("type", ""));
        const TypeInfo* wanted = TypeRegistry::Find(typeName);
        if (type && wanted && type->IsA(*wanted)) return true;
      }
    } catch (const LoadError&) {
    }
    return false;
  }

  std::string Path;
};

template <typename T>
struct Serializer<TemplateRef<T>> {
  static void Read(const Json& v, TemplateRef<T>& out, ReadContext& c) {
    out = TemplateRef<T>();
    if (v.is_null()) return;
    std::string path;
    if (v.is_string())
      path = v.get<std::string>();
    else if (v.is_object() && v.contains("template") && v["template"].is_string())
      path = v["template"].get<std::string>();
    else
      c.Fail(std::string("expected a template {\"template\": path}, got ") + JsonKindName(v));
    try {
      SceneLoader::LoadTemplate(path);
    } catch (const LoadError& e) {
      c.Fail(e.what());
    }
    out.Path = path;
  }
  static Json Write(const TemplateRef<T>& v, WriteContext&) {
    return v.Path.empty() ? Json(nullptr) : Json{{"template", v.Path}};
  }
};

}  // namespace sk
