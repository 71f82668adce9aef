/*
 * Draws the terrain on the same game object as one mesh, with the painted layers baked into vertex
 * colours. Each submit first asks UpdateMesh, which rebuilds the grid only when the terrain's
 * version or one of two counts has changed, and then hands the device a single draw item. Bounds
 * comes straight from the terrain and does not need the mesh.
 */
#include "engine/render/TerrainRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/device/RenderDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Terrain.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(TerrainRenderer);

void TerrainRenderer::Reflect(Reflector<TerrainRenderer>& r) {
  r.Base<Renderer>();
  r.Field("LayerColors", &TerrainRenderer::LayerColors);
}

Terrain* TerrainRenderer::GetTerrain() const {
  // Looks the terrain up again on each call until one is found, then keeps it.
  if (!terrain_) terrain_ = GetComponent<Terrain>();
  return terrain_.Get();
}

sk::Color TerrainRenderer::LayerColor(int layer) const {
  // Layers without a colour of their own come out mid-grey.
  return layer >= 0 && layer < static_cast<int>(LayerColors.size()) ? LayerColors[static_cast<size_t>(layer)]
                                                                    : sk::Color(0.5f, 0.5f, 0.5f, 1.0f);
}

bool TerrainRenderer::UpdateMesh() {
  Terrain* terrain = GetTerrain();
  if (!terrain) return false;
  // While all three values match those of the last build, the existing mesh is kept.
  if (builtVersion_ == terrain->Version() && builtLayers_ == LayerColors.size() &&
      builtAlphamaps_ == terrain->Alphamaps.size())
    return true;
  builtVersion_ = terrain->Version();
  builtLayers_ = LayerColors.size();
  builtAlphamaps_ = terrain->Alphamaps.size();

  // At least 2 samples a side, since u and v divide by n - 1.
  const int n = std::max(terrain->HeightmapResolution, 2);
  const int layers = terrain->LayerCount();
  const int splat = std::max(terrain->AlphamapResolution, 1);
  const Vec3 size = terrain->Size;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<sk::Color> colors;
  vertices.reserve(static_cast<size_t>(n) * n);
  normals.reserve(vertices.capacity());
  uv.reserve(vertices.capacity());
  colors.reserve(vertices.capacity());
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(n - 1);
      float v = static_cast<float>(z) / static_cast<float>(n - 1);
      vertices.emplace_back(u * size.x, terrain->HeightSample(x, z) * size.y, v * size.z);
      normals.push_back(terrain->GetInterpolatedNormal(u, v));
      uv.emplace_back(u, v);
      // Splat weights between the centres of the four nearest cells.
      sk::Color color(0.0f);
      float total = 0.0f;
      // Cell centres sit at half units: with 4 cells, u = 0.5 gives 1.5, halfway between cells 1
      // and 2. The clamp holds the outer half cell at the border cell's value.
      float cu = std::clamp(u * static_cast<float>(splat) - 0.5f, 0.0f, static_cast<float>(splat - 1));
      float cv = std::clamp(v * static_cast<float>(splat) - 0.5f, 0.0f, static_cast<float>(splat - 1));
      int i0 = static_cast<int>(std::floor(cu)), j0 = static_cast<int>(std::floor(cv));
      // At the last cell both neighbours are the same one, which keeps the reads inside the map.
      int i1 = std::min(i0 + 1, splat - 1), j1 = std::min(j0 + 1, splat - 1);
      float fu = cu - static_cast<float>(i0), fv = cv - static_cast<float>(j0);
      for (int layer = 0; layer < layers; ++layer) {
        float w =
            (terrain->AlphamapWeight(i0, j0, layer) * (1.0f - fu) + terrain->AlphamapWeight(i1, j0, layer) * fu) *
                (1.0f - fv) +
            (terrain->AlphamapWeight(i0, j1, layer) * (1.0f - fu) + terrain->AlphamapWeight(i1, j1, layer) * fu) * fv;
        if (w <= 0.0f) continue;
        color += LayerColor(layer) * w;
        total += w;
      }
      // Unpainted ground shows the first layer (or plain white without layers).
      colors.push_back(total > 1e-6f ? color / total : (layers > 0 ? LayerColor(0) : sk::Color(1.0f)));
    }
  }
  std::vector<uint32_t> triangles;
  // Two triangles per grid cell: n = 3 has 4 cells and so 24 indices.
  triangles.reserve(static_cast<size_t>(n - 1) * (n - 1) * 6);
  // Must match the order in which the vertices were added, x running fastest within each z row.
  auto index = [n](int x, int z) { return static_cast<uint32_t>(z * n + x); };
  for (int z = 0; z + 1 < n; ++z)
    for (int x = 0; x + 1 < n; ++x) {
      // Split along (x+1, z)-(x, z+1), as the collider and SampleHeight do; fronts face up.
      triangles.insert(triangles.end(), {index(x, z), index(x, z + 1), index(x + 1, z)});
      triangles.insert(triangles.end(), {index(x + 1, z), index(x, z + 1), index(x + 1, z + 1)});
    }
  mesh_.Clear();
  mesh_.Name = "Terrain";
  mesh_.SetVertices(std::move(vertices));
  mesh_.SetNormals(std::move(normals));
  mesh_.SetUv(std::move(uv));
  mesh_.SetColors(std::move(colors));
  mesh_.SetTriangles(std::move(triangles));
  return true;
}

sk::Bounds TerrainRenderer::Bounds() const {
  Terrain* terrain = GetTerrain();
  // Without a terrain the box shrinks to a point at the object's position.
  if (!terrain) return sk::Bounds(GetTransform().Position(), Vec3(0.0f));
  Vec3 origin = terrain->Origin();
  // Heights are 0..1 of Size.y above the corner.
  return sk::Bounds::FromMinMax(origin, origin + terrain->Size);
}

bool TerrainRenderer::SubmitTo(RenderDevice& device) {
  // UpdateMesh succeeds only with a terrain, which is why GetTerrain can be dereferenced below
  // without a check.
  if (!UpdateMesh() || mesh_.VertexCount() == 0) return false;
  DrawItem item;
  // The item points at this component's own mesh instead of holding a copy.
  item.MeshData = &mesh_;
  // The default material stands in only for an empty list; otherwise slot 0 covers the whole
  // terrain.
  item.MaterialData = Materials.empty() ? &defaultMaterial_ : MaterialForSlot(0);
  item.Properties = Block();
  // Vertices start at the terrain's corner, so moving them to Origin is the whole transform; no
  // rotation or scale of the object is applied.
  item.World = glm::translate(Mat4(1.0f), GetTerrain()->Origin());
  item.CastShadows = CastShadows;
  item.ReceiveShadows = ReceiveShadows;
  item.Layer = GetGameObject().Layer();
  return device.Submit(item);
}

}  // namespace sk
