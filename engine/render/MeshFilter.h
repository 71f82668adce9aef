#pragma once
// The mesh of an object, drawn by the MeshRenderer beside it. Its mesh is described in the
// data (a primitive or a model file, see MeshSource) and shared by every filter with the same
// description until the game asks to change it: Mesh() then gives this filter a copy of its
// own (made once, on that first call), so denting one car leaves the others untouched.
#include <memory>

#include "engine/render/MeshSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Mesh;

class MeshFilter : public Component {
 public:
  // Written "Mesh" in the data.
  MeshSource Source;

  // The mesh drawn: this filter's own copy once it has one, else the shared one. May be null.
  const sk::Mesh* SharedMesh() const {
    if (!built_) EnsureBuilt();
    return mesh_.get();
  }
  std::shared_ptr<sk::Mesh> SharedMeshHandle() const;
  // Replaces the mesh by one made in code (shared with whoever else holds it).
  void SetSharedMesh(std::shared_ptr<sk::Mesh> mesh);
  // The mesh for writing: a copy of the shared mesh owned by this filter, made on the first
  // call (later calls return the same copy). Null when there is no mesh at all.
  sk::Mesh* Mesh();
  bool OwnsMesh() const { return owned_; }
  // Builds the mesh again from Source (after code changed it); drops an own copy.
  void Rebuild();

  static void Reflect(Reflector<MeshFilter>& r);

 private:
  void EnsureBuilt() const;

  mutable std::shared_ptr<sk::Mesh> mesh_;
  mutable bool built_ = false;
  bool owned_ = false;
};

}  // namespace sk
