#pragma once
// Draws the mesh of the MeshFilter on the same object with the renderer's materials: sub-mesh
// i with material i (sub-meshes past the list use the last material).
#include "engine/render/Renderer.h"
#include "engine/scene/Ref.h"

namespace sk {

class MeshFilter;
class Mesh;

class MeshRenderer : public Renderer {
 public:
  // The mesh drawn (the filter's, own copy or shared); null without a filter or mesh.
  const Mesh* DrawnMesh() const;
  // World bounds of the drawn mesh; a zero box at the object without one.
  sk::Bounds Bounds() const override;
  bool SubmitTo(RenderDevice& device) override;

  static void Reflect(Reflector<MeshRenderer>& r);

 protected:
  bool InView(const Frustum& frustum) const override;

 private:
  MeshFilter* Filter() const;
  // World bounds of the mesh, recomputed only when its local bounds or the pose changed.
  const sk::Bounds& WorldBounds(const Mesh& mesh) const;

  mutable Ref<MeshFilter> filter_;
  mutable sk::Bounds localBounds_;
  mutable sk::Bounds worldBounds_;
  mutable uint64_t boundsPose_ = ~uint64_t{0};  // the transform's ChangeCount they are for
};

}  // namespace sk
