/*
 * Builds the mesh from Source on first need, keeps it until it is replaced or rebuilt, and copies
 * it only for a caller who wants to write.
 */
#include "engine/render/MeshFilter.h"

#include "engine/render/Mesh.h"

namespace sk {

SK_REGISTER_TYPE(MeshFilter);

void MeshFilter::Reflect(Reflector<MeshFilter>& r) { r.Field("Mesh", &MeshFilter::Source); }

void MeshFilter::EnsureBuilt() const {
  if (built_) return;
  // A null result also counts as built.
  built_ = true;
  mesh_ = Source.Build();
}

std::shared_ptr<sk::Mesh> MeshFilter::SharedMeshHandle() const {
  EnsureBuilt();
  return mesh_;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<sk::Mesh> mesh) {
  built_ = true;
  // The next Mesh() call copies it, sparing its other holders.
  owned_ = false;
  mesh_ = std::move(mesh);
}

sk::Mesh* MeshFilter::Mesh() {
  EnsureBuilt();
  if (!mesh_) return nullptr;
  if (!owned_) {
    mesh_ = std::make_shared<sk::Mesh>(*mesh_);
    owned_ = true;
  }
  return mesh_.get();
}

void MeshFilter::Rebuild() {
  built_ = false;
  owned_ = false;
  mesh_.reset();
}

}  // namespace sk
