/*
 * Hands the mesh of the neighbouring MeshFilter to a render device as one or more draw items.
 * Bounds(), InView() and SubmitTo() first ask DrawnMesh(), which may build the mesh on first use,
 * and then take the world box from WorldBounds(). That box is cached in mutable members shared by
 * all three, so culling and submission work from the same one.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Frustum.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/device/RenderDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(MeshRenderer);

void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) { r.Base<Renderer>(); }

MeshFilter* MeshRenderer::Filter() const {
  if (!filter_) filter_ = GetComponent<MeshFilter>();
  return filter_.Get();
}

const Mesh* MeshRenderer::DrawnMesh() const {
  MeshFilter* filter = Filter();
  return filter ? filter->SharedMesh() : nullptr;
}

const sk::Bounds& MeshRenderer::WorldBounds(const Mesh& mesh) const {
  const Transform& transform = GetTransform();
  const sk::Bounds& local = mesh.GetBounds();
  // Bounds are compared by value, so another mesh with equal bounds keeps the cached box.
  // boundsPose_ starts at the largest uint64_t to make the first call compute.
  if (transform.ChangeCount() != boundsPose_ || local.Center != localBounds_.Center ||
      local.Extents != localBounds_.Extents) {
    localBounds_ = local;
    worldBounds_ = local.Transformed(transform.LocalToWorld());
    boundsPose_ = transform.ChangeCount();
  }
  return worldBounds_;
}

sk::Bounds MeshRenderer::Bounds() const {
  const Mesh* mesh = DrawnMesh();
  if (!mesh || mesh->VertexCount() == 0) return sk::Bounds(GetTransform().Position(), Vec3(0.0f));
  return WorldBounds(*mesh);
}

bool MeshRenderer::InView(const Frustum& frustum) const {
  const Mesh* mesh = DrawnMesh();
  if (!mesh || mesh->VertexCount() == 0 || mesh->Triangles().empty()) return false;
  return frustum.Intersects(WorldBounds(*mesh));
}

bool MeshRenderer::SubmitTo(RenderDevice& device) {
  const Mesh* mesh = DrawnMesh();
  if (!mesh || mesh->VertexCount() == 0) return false;
  const sk::Bounds& bounds = WorldBounds(*mesh);
  DrawItem item;
  item.MeshData = mesh;
  item.Properties = Block();
  if (device.DrawsQueuedItems()) item.World = GetTransform().LocalToWorld();
  item.CastShadows = CastShadows;
  item.ReceiveShadows = ReceiveShadows;
  item.Layer = GetGameObject().Layer();
  int subMeshes = std::max(1, mesh->SubMeshCount());
  // 3 sub-meshes with 2 materials make 3 draws; 2 sub-meshes with 4 materials make 4, the last
  // sub-mesh being drawn again for slots 2 and 3.
  int draws = std::max(subMeshes, MaterialCount());
  bool visible = false;
  for (int i = 0; i < draws; ++i) {
    item.SubMesh = mesh->SubMeshCount() > 1 ? std::min(i, subMeshes - 1) : -1;
    item.MaterialData = MaterialForSlot(i);
    // Submit stands left of the || so that later items are still submitted once one was visible.
    visible = device.Submit(item, bounds) || visible;
    if (mesh->SubMeshCount() <= 1 && i + 1 >= MaterialCount()) break;
  }
  return visible;
}

}  // namespace sk
