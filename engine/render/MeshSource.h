#pragma once
// Where a mesh filter's mesh comes from, as the data writes it: a procedural primitive
//   {"Primitive": "Box", "Size": [2, 1, 4], "Subdivisions": 2}
//   {"Primitive": "Cylinder", "Radius": 0.5, "Height": 2, "Segments": 24, "Caps": true}
//   {"Primitive": "Sphere", "Radius": 1, "Segments": 24, "Rings": 16}
//   {"Primitive": "Plane", "Size": [20, 0, 20], "Subdivisions": 4}   (x and z of Size)
//   {"Primitive": "Wedge", "Size": [2, 1, 4]}
// or a model file {"asset": "models/x.obj"}. Equal descriptions share one mesh.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Types.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Mesh;

enum class PrimitiveType { None, Box, Cylinder, Sphere, Plane, Wedge };

template <>
struct EnumNames<PrimitiveType> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, PrimitiveType> Names[] = {
      {"None", PrimitiveType::None},     {"Box", PrimitiveType::Box},     {"Cylinder", PrimitiveType::Cylinder},
      {"Sphere", PrimitiveType::Sphere}, {"Plane", PrimitiveType::Plane}, {"Wedge", PrimitiveType::Wedge}};
};

class MeshSource {
 public:
  PrimitiveType Primitive = PrimitiveType::None;
  Vec3 Size{1.0f};       // Box, Wedge; Plane uses x and z
  float Radius = 0.5f;   // Cylinder, Sphere
  float Height = 1.0f;   // Cylinder
  int Segments = 24;     // around (Cylinder, Sphere)
  int Rings = 16;        // pole to pole (Sphere)
  int Subdivisions = 1;  // quads per face edge (Box), per side (Plane)
  bool Caps = true;      // Cylinder
  std::string Asset;     // a model file; set instead of Primitive

  bool IsEmpty() const { return Primitive == PrimitiveType::None && Asset.empty(); }
  // The mesh this describes, shared by every filter with an equal description; null when
  // empty. A model that cannot be read gives the stand-in box (and an error line).
  std::shared_ptr<Mesh> Build() const;

  static void Reflect(Reflector<MeshSource>& r);
};

template <>
struct Serializer<MeshSource> {
  static void Read(const Json& value, MeshSource& out, ReadContext& context);
  static Json Write(const MeshSource& value, WriteContext& context);
};

}  // namespace sk
