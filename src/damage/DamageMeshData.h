#pragma once
// One deformable mesh of a vehicle: a working copy of its vertices that impacts move, written
// back into the mesh (and the mesh collider) once per collision.
#include <memory>
#include <vector>

#include "engine/core/Types.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

struct DamageMeshData {
  // The object whose local space the vertices are in.
  sk::Ref<sk::Transform> Transform;
  // Receives the dented mesh; may be empty.
  sk::Ref<sk::MeshCollider> MeshCollider;
  // Dented since the last write-back.
  bool Damaged = false;
  // Vertex positions, local.
  std::vector<sk::Vec3> Verts;
  // The mesh written back: the mesh component's own copy, or a copy of a collider's mesh.
  std::shared_ptr<sk::Mesh> Mesh;
};
