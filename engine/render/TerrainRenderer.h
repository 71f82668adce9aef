#pragma once
// Draws the Terrain on the same object: a mesh over its height grid (one vertex per height
// sample, the squares split along the same diagonal the collider uses), coloured by its
// painted layers: each vertex gets the layer colours weighted by the splat map there. The
// material (slot 0; white lit when none) multiplies those colours. The mesh is rebuilt when
// the terrain reports a change (its Version), or when Refresh is called after painting.
#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Ref.h"

namespace sk {

class Terrain;

class TerrainRenderer : public Renderer {
 public:
  // One colour per paint layer of the terrain, in layer order; missing ones are grey.
  std::vector<sk::Color> LayerColors;

  // Rebuilds the mesh from the terrain at the next draw.
  void Refresh() { builtVersion_ = 0; }
  // The mesh as last built (empty before the first draw or without a terrain).
  const sk::Mesh& TerrainMesh() const { return mesh_; }
  // Builds the mesh now if the terrain changed; false without a terrain.
  bool UpdateMesh();

  sk::Bounds Bounds() const override;
  bool SubmitTo(RenderDevice& device) override;

  static void Reflect(Reflector<TerrainRenderer>& r);

 private:
  Terrain* GetTerrain() const;
  sk::Color LayerColor(int layer) const;

  mutable Ref<Terrain> terrain_;
  sk::Mesh mesh_;
  Material defaultMaterial_;
  uint64_t builtVersion_ = 0;
  size_t builtLayers_ = 0;
  size_t builtAlphamaps_ = 0;
};

}  // namespace sk
