/*
 * Turns JSON data files into shared typed objects and keeps the good results, so a path is read
 * once until Clear. A cached path is answered at once; otherwise the file is parsed, an object is
 * created from the type named in its "type" key, and its fields are filled through a read context
 * that throws LoadError on a problem. LoadDataAsset catches, logs and returns null, while
 * BuildDataAsset lets the error reach its caller. Other kinds of assets go through a loader
 * registered for their C++ type and have a cache of their own.
 */
#include "engine/data/Resources.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"

namespace sk {

namespace {

// Reading a data asset: it may point at other assets, never at scene objects.
class AssetContext : public ReadContext {
 public:
  explicit AssetContext(std::string label) : label_(std::move(label)) {}
  [[noreturn]] void Fail(const std::string& message) override {
    throw LoadError(FieldPath.empty() ? label_ + ": " + message : label_ + ": " + FieldPath + ": " + message);
  }
  void DeferRef(const Json&, const TypeInfo*, std::function<void(Object*)>) override {
    Fail("a data asset cannot point at a scene object");
  }

 private:
  std::string label_;
};

std::map<std::string, std::shared_ptr<DataAsset>>& DataCache() {
  static std::map<std::string, std::shared_ptr<DataAsset>> cache;
  return cache;
}

// The data assets being read, outermost first: an asset that points back at one of them
// (itself, or round a chain) would be read forever.
std::vector<std::string>& LoadingAssets() {
  static std::vector<std::string> stack;
  return stack;
}

std::map<std::type_index, Resources::Loader>& Loaders() {
  static std::map<std::type_index, Resources::Loader> loaders;
  return loaders;
}

// The type is part of the key, so one path loaded as two types gives two separate entries.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& AssetCache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<DataAsset> Resources::BuildDataAsset(const Json& description, const std::string& label,
                                                     const TypeInfo* expected) {
  AssetContext context(label);
  if (!description.is_object()) context.Fail("a data asset is a JSON object");
  if (!description.contains("type") || !description["type"].is_string()) context.Fail("a data asset needs a \"type\"");
  std::string typeName = description["type"].get<std::string>();
  const TypeInfo* type = TypeRegistry::Find(typeName);
  if (!type || !type->CreateObject) context.Fail("unknown data asset type \"" + typeName + "\"");
  std::unique_ptr<Object> created = type->CreateObject();
  if (expected && !expected->Fits(created.get()))
    context.Fail("\"" + typeName + "\" is not a " + (expected->Name.empty() ? "fitting type" : expected->Name));
  auto* raw = dynamic_cast<DataAsset*>(created.get());
  if (!raw) context.Fail("\"" + typeName + "\" is not a data asset");
  // Until here the unique_ptr owned the object, so a failed check above freed it. Ownership moves
  // on only once the cast has succeeded; an error while reading the fields then frees it through
  // the shared_ptr.
  created.release();
  std::shared_ptr<DataAsset> asset(raw);
  type->ReadFields(type->FromObject(asset.get()), description, context, {"type"});
  return asset;
}

std::shared_ptr<DataAsset> Resources::LoadDataAsset(const std::string& path, const TypeInfo* expected) {
  auto& cache = DataCache();
  auto it = cache.find(path);
  std::shared_ptr<DataAsset> asset;
  if (it != cache.end()) {
    asset = it->second;
  } else {
    auto& loading = LoadingAssets();
    // With a.json and b.json being read and b.json asking for a.json, the message shows a.json ->
    // b.json -> a.json.
    if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
      std::string chain;
      for (const std::string& outer : loading) chain += outer + " -> ";
      Log::Error("{0}: the data asset points back at itself ({1}{0})", path, chain);
      return nullptr;
    }
    loading.push_back(path);
    try {
      asset = BuildDataAsset(JsonFile::ReadAsset(path), path, nullptr);
      asset->AssetPath = path;
      cache[path] = asset;
    } catch (const std::exception& e) {
      loading.pop_back();
      // A LoadError already begins with the label; any other exception gets the path put in front.
      Log::Error("{0}", dynamic_cast<const LoadError*>(&e) ? std::string(e.what()) : path + ": " + e.what());
      return nullptr;
    }
    loading.pop_back();
  }
  // Checked after the cache, for fresh and cached assets alike. An asset of the wrong type stays
  // cached, so a later call that expects its real type still gets it.
  if (expected) {
    if (!expected->Fits(asset.get())) {
      Log::Error("{0}: is not a {1}", path, expected->Name);
      return nullptr;
    }
  }
  return asset;
}

void Resources::RegisterLoader(std::type_index type, Loader loader) { Loaders()[type] = std::move(loader); }

std::shared_ptr<void> Resources::LoadAsset(std::type_index type, const std::string& relativePath) {
  auto key = std::make_pair(type, relativePath);
  auto& cache = AssetCache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto loader = Loaders().find(type);
  if (loader == Loaders().end()) {
    Log::Error("{0}: no loader for this kind of asset", relativePath);
    return nullptr;
  }
  std::shared_ptr<void> asset = loader->second(relativePath);
  // A null result is not kept, so the next call runs the loader again.
  if (asset) cache[key] = asset;
  return asset;
}

// Registered loaders stay. Assets still held elsewhere live on through their shared_ptr.
void Resources::Clear() {
  DataCache().clear();
  AssetCache().clear();
}

}  // namespace sk
