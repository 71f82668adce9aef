#pragma once
// The resource store: data assets by name or path, loaded once and kept.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/data/DataAsset.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Resources {
 public:
  // The data asset "resources/<name>.json" (Load<Settings>("Settings")); null with an error
  // line when it is missing, malformed or of another type.
  template <typename T>
  static std::shared_ptr<T> Load(const std::string& name) {
    return std::dynamic_pointer_cast<T>(LoadDataAsset("resources/" + name + ".json", &TypeRegistry::InfoOf<T>()));
  }
  // A data asset by its path inside the assets folder; cached.
  static std::shared_ptr<DataAsset> LoadDataAsset(const std::string& path, const TypeInfo* expected = nullptr);
  // Builds a data asset from a description {"type": ..., fields}; throws LoadError.
  static std::shared_ptr<DataAsset> BuildDataAsset(const Json& description, const std::string& label,
                                                   const TypeInfo* expected);

  // Loaders for other kinds of assets (meshes, textures, sounds), registered by their module.
  // A loader returns a usable asset (a placeholder when the file is bad, after logging it).
  using Loader = std::function<std::shared_ptr<void>(const std::string& relativePath)>;
  static void RegisterLoader(std::type_index type, Loader loader);
  static std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& relativePath);

  // Forgets every cached asset (tests; a scene change keeps them).
  static void Clear();
};

}  // namespace sk
