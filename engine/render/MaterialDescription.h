#pragma once
// How a material is written in the data, inline in a renderer's list or as the contents of a
// material asset:
//   {"Name": "Paint", "Color": [r, g, b(, a)], "Emission": [r, g, b], "Metallic": 0.2,
//    "Roughness": 0.4, "Texture": {"asset": "textures/x.png"}, "TextureScale": [1, 1],
//    "TextureOffset": [0, 0], "Mapping": "Mesh" | "Object" | "World" (see UvMapping), "Blend": false | true | "Opaque"
//    | "Blend", "DoubleSided": false, "Lit": true}
// Every key is optional; an unknown key is a load error.
#include "engine/data/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/scene/Reflect.h"

namespace sk {

class MaterialDescription {
 public:
  static void Read(const Json& value, Material& out, ReadContext& context);
  static Json Write(const Material& material);
};

// A renderer's material slot: {"asset": "materials/x.json"} shares the asset's material with
// every renderer that names it; an inline description makes a material of this slot's own.
template <>
struct Serializer<AssetRef<Material>> {
  static void Read(const Json& value, AssetRef<Material>& out, ReadContext& context);
  static Json Write(const AssetRef<Material>& value, WriteContext& context);
};

}  // namespace sk
