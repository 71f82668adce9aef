/*
 * Holds shared ownership of an asset beside the path it came from, and converts the pair to and
 * from JSON. Read takes a path, a live object's slot and generation, or an inline description, and
 * gets the asset from Resources or the object table. Write prefers the path and falls back to slot
 * and generation.
 */
#pragma once
// A field that points at an asset file: {"asset": "audio/engine.wav"}, or for data assets also
// an inline description {"type": "GroundConfig", ...}. Assets are shared, not copied.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/data/LoadError.h"
#include "engine/data/Resources.h"
#include "engine/scene/Reflect.h"

namespace sk {

template <typename T>
class AssetRef {
 public:
  AssetRef() = default;
  explicit AssetRef(std::shared_ptr<T> asset, std::string path = {}) : Path(std::move(path)), Asset(std::move(asset)) {}

  T* Get() const { return Asset.get(); }
  T* operator->() const { return Asset.get(); }
  T& operator*() const { return *Asset; }
  explicit operator bool() const { return Asset != nullptr; }

  std::string Path;
  std::shared_ptr<T> Asset;
};

template <typename T>
struct Serializer<AssetRef<T>> {
  static void Read(const Json& v, AssetRef<T>& out, ReadContext& c) {
    // Cleared first, so null gives an empty reference and no old path survives beside a new asset.
    out = AssetRef<T>();
    if (v.is_null()) return;
    std::string path;
    if (v.is_string()) {
      path = v.get<std::string>();
    } else if (v.is_object() && v.contains("asset") && v["asset"].is_string()) {
      path = v["asset"].get<std::string>();
    } else if (v.is_object() && v.contains("liveAsset")) {
      if constexpr (std::is_base_of_v<DataAsset, T>) {
        const auto& live = v["liveAsset"];
        auto* object = dynamic_cast<T*>(Object::Lookup(live.at(0).get<uint32_t>(), live.at(1).get<uint32_t>()));
        if (!object) c.Fail("the shared asset no longer exists");
        // Joins the object's existing owners; a separate shared_ptr made from the raw pointer
        // would delete it twice.
        out.Asset = std::static_pointer_cast<T>(object->shared_from_this());
        return;
      }
      c.Fail("not a data asset field");
    } else if (v.is_object() && v.contains("type")) {
      if constexpr (std::is_base_of_v<DataAsset, T>) {
        try {
          // Path stays empty here, so Write later gives the live form instead of this description.
          out.Asset =
              std::dynamic_pointer_cast<T>(Resources::BuildDataAsset(v, c.FieldPath, &TypeRegistry::InfoOf<T>()));
        } catch (const LoadError& e) {
          c.Fail(e.what());
        }
        return;
      }
      c.Fail("an inline description is only allowed for data assets");
    } else {
      c.Fail(std::string("expected an asset {\"asset\": path}, got ") + JsonKindName(v));
    }
    out.Path = path;
    if constexpr (std::is_base_of_v<DataAsset, T>) {
      // An asset of another type casts to null and ends in the failure below.
      out.Asset = std::dynamic_pointer_cast<T>(Resources::LoadDataAsset(path, &TypeRegistry::InfoOf<T>()));
    } else {
      // This cast is unchecked: it relies on typeid(T) yielding a T.
      out.Asset = std::static_pointer_cast<T>(Resources::LoadAsset(typeid(T), path));
    }
    if (!out.Asset) c.Fail("cannot load asset \"" + path + "\"");
  }
  static Json Write(const AssetRef<T>& v, WriteContext&) {
    if (!v.Asset) return nullptr;
    if (!v.Path.empty()) return Json{{"asset", v.Path}};
    // Slot 7, generation 2 becomes {"liveAsset": [7, 2]}; a pathless asset of another kind becomes
    // null.
    if constexpr (std::is_base_of_v<DataAsset, T>)
      return Json{{"liveAsset", Json::array({v.Asset->Slot(), v.Asset->Generation()})}};
    return nullptr;
  }
};

}  // namespace sk
