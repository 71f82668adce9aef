/*
 * Converts materials between JSON and Material objects, and resolves a renderer's material slot to
 * either a loaded asset or a material built on the spot. The slot's Read hands inline objects to
 * MaterialDescription::Read, which dispatches on each key and reports problems through the context
 * with the path of the field at fault. Writing mirrors this: a slot with an asset path is saved as
 * that reference, otherwise the whole description is written out.
 */
#include "engine/render/MaterialDescription.h"

#include "engine/render/RenderAssets.h"

namespace sk {

namespace {

// Booleans are a shorthand: true gives Blend and false gives Opaque, the same as the two strings.
// Write saves the boolean form, so a file that said "Blend" comes back as true.
void ReadBlend(const Json& value, Material& out, ReadContext& context) {
  if (value.is_boolean()) {
    out.Alpha = value.get<bool>() ? AlphaMode::Blend : AlphaMode::Opaque;
  } else if (value.is_string() && value.get<std::string>() == "Opaque") {
    out.Alpha = AlphaMode::Opaque;
  } else if (value.is_string() && value.get<std::string>() == "Blend") {
    out.Alpha = AlphaMode::Blend;
  } else {
    context.Fail(std::string("expected true, false, \"Opaque\" or \"Blend\", got ") + JsonKindName(value));
  }
}

// Shared by ReadMapping and Write, so a mapping added here is both accepted and saved under the
// same name.
constexpr std::pair<const char*, UvMapping> MappingNames[] = {
    {"Mesh", UvMapping::Mesh}, {"Object", UvMapping::Object}, {"World", UvMapping::World}};

void ReadMapping(const Json& value, Material& out, ReadContext& context) {
  if (value.is_string())
    for (const auto& [name, mapping] : MappingNames)
      if (value.get<std::string>() == name) {
        out.Mapping = mapping;
        return;
      }
  // A wrong string is quoted back as written, while a value of another type is reported by its
  // kind.
  context.Fail(std::string("expected \"Mesh\", \"Object\" or \"World\", got ") +
               (value.is_string() ? "\"" + value.get<std::string>() + "\"" : std::string(JsonKindName(value))));
}

}  // namespace

void MaterialDescription::Read(const Json& value, Material& out, ReadContext& context) {
  if (!value.is_object()) context.Fail(std::string("expected a material description, got ") + JsonKindName(value));
  std::string base = context.FieldPath;
  // Only keys present in the object touch the material, so a field left out keeps whatever value
  // the caller's Material already had.
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    // Built from the saved base each time, so keys don't pile up: base "a" with key "Color" gives
    // "a.Color", and an empty base gives just "Color".
    context.FieldPath = base.empty() ? key : base + "." + key;
    if (key == "Name") {
      Serializer<std::string>::Read(v, out.Name, context);
    } else if (key == "Color") {
      Serializer<Vec4>::Read(v, out.BaseColor, context);
    } else if (key == "Emission") {
      Serializer<Vec4>::Read(v, out.EmissionColor, context);
    } else if (key == "Metallic") {
      Serializer<float>::Read(v, out.Metallic, context);
    } else if (key == "Roughness") {
      Serializer<float>::Read(v, out.Roughness, context);
    } else if (key == "Texture") {
      // The material keeps only the texture pointer, not the path it was read from; Write has to
      // ask RenderAssets for that path again.
      AssetRef<Texture> texture;
      Serializer<AssetRef<Texture>>::Read(v, texture, context);
      out.MainTexture = texture.Asset;
    } else if (key == "TextureScale") {
      Serializer<Vec2>::Read(v, out.TextureScale, context);
    } else if (key == "Mapping") {
      ReadMapping(v, out, context);
    } else if (key == "TextureOffset") {
      Serializer<Vec2>::Read(v, out.TextureOffset, context);
    } else if (key == "Blend") {
      ReadBlend(v, out, context);
    } else if (key == "DoubleSided") {
      Serializer<bool>::Read(v, out.DoubleSided, context);
    } else if (key == "Lit") {
      Serializer<bool>::Read(v, out.Lit, context);
    } else {
      context.Fail(
          "unknown key of a material (known: Name, Color, Emission, Metallic, Roughness, Texture, "
          "TextureScale, TextureOffset, Mapping, Blend, DoubleSided, Lit)");
    }
  }
  // Puts the caller's path back so its later messages don't name the last key read here.
  context.FieldPath = base;
}

Json MaterialDescription::Write(const Material& m) {
  Json out = Json::object();
  out["Name"] = m.Name;
  out["Color"] = Json::array({m.BaseColor.x, m.BaseColor.y, m.BaseColor.z, m.BaseColor.w});
  out["Emission"] = Json::array({m.EmissionColor.x, m.EmissionColor.y, m.EmissionColor.z, m.EmissionColor.w});
  out["Metallic"] = m.Metallic;
  out["Roughness"] = m.Roughness;
  if (m.MainTexture) {
    std::string path = RenderAssets::PathOf(m.MainTexture.get());
    // A texture with no known path can't be named in JSON, so the key is left out.
    if (!path.empty()) out["Texture"] = Json{{"asset", path}};
  }
  out["TextureScale"] = Json::array({m.TextureScale.x, m.TextureScale.y});
  out["TextureOffset"] = Json::array({m.TextureOffset.x, m.TextureOffset.y});
  for (const auto& [name, mapping] : MappingNames)
    if (m.Mapping == mapping) out["Mapping"] = name;
  out["Blend"] = m.Alpha == AlphaMode::Blend;
  out["DoubleSided"] = m.DoubleSided;
  out["Lit"] = m.Lit;
  return out;
}

void Serializer<AssetRef<Material>>::Read(const Json& value, AssetRef<Material>& out, ReadContext& context) {
  // Clears the slot first, so null leaves it empty and no old path survives next to an inline
  // material.
  out = AssetRef<Material>();
  if (value.is_null()) return;
  if (value.is_string() || (value.is_object() && value.contains("asset"))) {
    const Json& path = value.is_string() ? value : value["asset"];
    if (!path.is_string()) context.Fail("expected a material asset {\"asset\": path}");
    out.Path = path.get<std::string>();
    out.Asset = std::static_pointer_cast<Material>(Resources::LoadAsset(typeid(Material), out.Path));
    if (!out.Asset) context.Fail("cannot load material \"" + out.Path + "\"");
    return;
  }
  auto material = std::make_shared<Material>();
  MaterialDescription::Read(value, *material, context);
  // Path stays empty here, which is how Write later tells an inline material from a referenced
  // one.
  out.Asset = std::move(material);
}

Json Serializer<AssetRef<Material>>::Write(const AssetRef<Material>& value, WriteContext&) {
  if (!value.Asset) return nullptr;
  if (!value.Path.empty()) return Json{{"asset", value.Path}};
  return MaterialDescription::Write(*value.Asset);
}

}  // namespace sk
