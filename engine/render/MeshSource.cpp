/*
 * Turns a mesh description into a shared mesh, and reads and writes that description as JSON.
 * Build() passes an asset path to Resources; a primitive is looked up in a process-wide cache by a
 * key made from its fields, and generated only when no live mesh has that key. Read() resets its
 * target, then takes either the asset form or the reflected fields. Write() mirrors those two
 * forms and uses null for an empty source.
 */
#include "engine/render/MeshSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "engine/data/Resources.h"
#include "engine/render/Mesh.h"

namespace sk {

namespace {

// Primitives already built, by their description; kept while some filter uses them.
std::map<std::string, std::weak_ptr<Mesh>>& PrimitiveCache() {
  static std::map<std::string, std::weak_ptr<Mesh>> cache;
  return cache;
}

// Every field but Asset goes into the key, even those the primitive ignores, so two boxes that
// differ only in Radius are built separately. A new field that affects the shape must be added
// here, or different meshes would share an entry.
std::string CacheKey(const MeshSource& s) {
  return fmt::format("{0}|{1},{2},{3}|{4}|{5}|{6}|{7}|{8}|{9}", static_cast<int>(s.Primitive), s.Size.x, s.Size.y,
                     s.Size.z, s.Radius, s.Height, s.Segments, s.Rings, s.Subdivisions, s.Caps ? 1 : 0);
}

// The lower limits also hold for values set from code: Segments 1 gives 3, Rings 0 gives 2.
Mesh MakePrimitive(const MeshSource& s) {
  int subdivisions = std::max(1, s.Subdivisions);
  switch (s.Primitive) {
    case PrimitiveType::Box:
      return Mesh::Box(s.Size, subdivisions);
    case PrimitiveType::Cylinder:
      return Mesh::Cylinder(s.Radius, s.Height, std::max(3, s.Segments), s.Caps);
    case PrimitiveType::Sphere:
      return Mesh::Sphere(s.Radius, std::max(3, s.Segments), std::max(2, s.Rings));
    case PrimitiveType::Plane:
      return Mesh::Plane(Vec2(s.Size.x, s.Size.z), subdivisions, subdivisions);
    case PrimitiveType::Wedge:
      return Mesh::Wedge(s.Size);
    case PrimitiveType::None:
      break;
  }
  return Mesh();
}

}  // namespace

std::shared_ptr<Mesh> MeshSource::Build() const {
  if (!Asset.empty()) return std::static_pointer_cast<Mesh>(Resources::LoadAsset(typeid(Mesh), Asset));
  if (Primitive == PrimitiveType::None) return nullptr;
  std::string key = CacheKey(*this);
  auto& cache = PrimitiveCache();
  // An entry whose last user is gone fails to lock; the mesh is then built anew and replaces it
  // below.
  if (auto found = cache.find(key); found != cache.end())
    if (auto mesh = found->second.lock()) return mesh;
  auto mesh = std::make_shared<Mesh>(MakePrimitive(*this));
  // Indexed by enum value, so Names must keep the order of the enum.
  mesh->Name = EnumNames<PrimitiveType>::Names[static_cast<size_t>(Primitive)].first;
  cache[key] = mesh;
  return mesh;
}

void MeshSource::Reflect(Reflector<MeshSource>& r) {
  r.Field("Primitive", &MeshSource::Primitive);
  r.Field("Size", &MeshSource::Size, sk::Range(0, 1e5));
  r.Field("Radius", &MeshSource::Radius, sk::Range(0, 1e5));
  r.Field("Height", &MeshSource::Height, sk::Range(0, 1e5));
  r.Field("Segments", &MeshSource::Segments, sk::Range(3, 256));
  r.Field("Rings", &MeshSource::Rings, sk::Range(2, 256));
  r.Field("Subdivisions", &MeshSource::Subdivisions, sk::Range(1, 256));
  r.Field("Caps", &MeshSource::Caps);
}

void Serializer<MeshSource>::Read(const Json& value, MeshSource& out, ReadContext& context) {
  out = MeshSource();
  if (value.is_null()) return;
  if (!value.is_object())
    context.Fail(std::string("expected a mesh {\"Primitive\": ...} or {\"asset\": path}, got ") + JsonKindName(value));
  if (value.contains("asset")) {
    if (value.size() != 1 || !value["asset"].is_string())
      context.Fail("a mesh asset is written {\"asset\": \"models/x.obj\"} with nothing else");
    out.Asset = value["asset"].get<std::string>();
    // Load now so a missing file is reported while the scene loads, with its path.
    out.Build();
    return;
  }
  TypeRegistry::InfoOf<MeshSource>().ReadFields(&out, value, context);
  if (out.Primitive == PrimitiveType::None)
    context.Fail("a mesh needs a \"Primitive\" (Box, Cylinder, Sphere, Plane, Wedge) or an \"asset\"");
}

Json Serializer<MeshSource>::Write(const MeshSource& value, WriteContext& context) {
  if (!value.Asset.empty()) return Json{{"asset", value.Asset}};
  if (value.Primitive == PrimitiveType::None) return nullptr;
  Json out = TypeRegistry::InfoOf<MeshSource>().WriteFields(&value, context);
  // Read() reports an object without a primitive as an error, so the name is set here whatever
  // WriteFields did with it.
  out["Primitive"] = EnumNames<PrimitiveType>::Names[static_cast<size_t>(value.Primitive)].first;
  return out;
}

}  // namespace sk
