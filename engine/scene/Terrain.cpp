/*
 * Keeps heights and layer weights in flat arrays and answers queries on them in world, normalised
 * or grid coordinates. World positions are normalised, scaled to grid units and, for heights, read
 * through accessors that give 0 for missing data. The arrays may be shorter than the resolutions
 * call for: the accessors check the index, and the setters grow the arrays when needed. Setting a
 * height or allocating raises version_, by which colliders notice a change.
 */
#include "engine/scene/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(Terrain);

void Terrain::Reflect(Reflector<Terrain>& r) {
  r.Field("Size", &Terrain::Size, sk::Range(0, 1e5));
  r.Field("HeightmapResolution", &Terrain::HeightmapResolution, sk::Range(2, 1025));
  r.Field("Heights", &Terrain::Heights, sk::Range(-1e4, 1e4));
  r.Field("AlphamapResolution", &Terrain::AlphamapResolution, sk::Range(1, 1024));
  r.Field("LayerNames", &Terrain::LayerNames);
  r.Field("Alphamaps", &Terrain::Alphamaps, sk::Range(0, 1));
}

float Terrain::HeightSample(int x, int z) const {
  const int n = HeightmapResolution;
  if (x < 0 || z < 0 || x >= n || z >= n) return 0.0f;
  const size_t index = static_cast<size_t>(z) * n + x;
  return index < Heights.size() ? Heights[index] : 0.0f;
}

void Terrain::SetHeightSample(int x, int z, float height) {
  const int n = HeightmapResolution;
  if (x < 0 || z < 0 || x >= n || z >= n) return;
  // With 33 samples per side, (2, 1) is 1 * 33 + 2 = 35.
  const size_t index = static_cast<size_t>(z) * n + x;
  if (index >= Heights.size()) Heights.resize(static_cast<size_t>(n) * n, 0.0f);
  Heights[index] = height;
  MarkChanged();
}

float Terrain::AlphamapWeight(int x, int z, int layer) const {
  const int n = AlphamapResolution, layers = LayerCount();
  if (x < 0 || z < 0 || x >= n || z >= n || layer < 0 || layer >= layers) return 0.0f;
  // x is the outer index here, the reverse of Heights: with 16 cells and 3 layers, x 2, z 5, layer
  // 1 is (2 * 16 + 5) * 3 + 1 = 112. The layer count is part of the stride, so changing it shifts
  // where existing weights are found.
  const size_t index = (static_cast<size_t>(x) * n + z) * layers + layer;
  return index < Alphamaps.size() ? Alphamaps[index] : 0.0f;
}

void Terrain::SetAlphamapWeight(int x, int z, int layer, float weight) {
  const int n = AlphamapResolution, layers = LayerCount();
  if (x < 0 || z < 0 || x >= n || z >= n || layer < 0 || layer >= layers) return;
  const size_t index = (static_cast<size_t>(x) * n + z) * layers + layer;
  if (index >= Alphamaps.size()) Alphamaps.resize(static_cast<size_t>(n) * n * layers, 0.0f);
  Alphamaps[index] = weight;
}

void Terrain::Allocate() {
  HeightmapResolution = std::max(HeightmapResolution, 2);
  AlphamapResolution = std::max(AlphamapResolution, 1);
  // resize keeps values by flat index, not by grid point: going from 33 to 65 samples, index 33
  // changes from (0, 1) to (33, 0).
  Heights.resize(static_cast<size_t>(HeightmapResolution) * HeightmapResolution, 0.0f);
  Alphamaps.resize(static_cast<size_t>(AlphamapResolution) * AlphamapResolution * LayerNames.size(), 0.0f);
  MarkChanged();
}

Vec3 Terrain::Origin() const { return GetTransform().Position(); }

Vec2 Terrain::WorldToNormalized(const Vec3& worldPosition) const {
  const Vec3 local = worldPosition - Origin();
  return Vec2(Size.x != 0.0f ? local.x / Size.x : 0.0f, Size.z != 0.0f ? local.z / Size.z : 0.0f);
}

Vec2 Terrain::WorldToAlphamap(const Vec3& worldPosition) const {
  // Scales by the cell count, not by one less as for height samples: 0.25 of 16 cells is 4.0. The
  // far edge gives 16, one past the last cell.
  return WorldToNormalized(worldPosition) * static_cast<float>(AlphamapResolution);
}

float Terrain::SampleHeight(const Vec3& worldPosition) const {
  const int n = std::max(HeightmapResolution, 2);
  const Vec2 uv = WorldToNormalized(worldPosition);
  const float gx = std::clamp(uv.x, 0.0f, 1.0f) * (n - 1);
  const float gz = std::clamp(uv.y, 0.0f, 1.0f) * (n - 1);
  // 33 samples bound 32 squares. At the far edge gx is 32; capping x at 31 makes fx 1 and keeps x
  // + 1 on the grid.
  const int x = std::min(static_cast<int>(gx), n - 2);
  const int z = std::min(static_cast<int>(gz), n - 2);
  const float fx = gx - x, fz = gz - z;
  const float h00 = HeightSample(x, z), h10 = HeightSample(x + 1, z);
  const float h01 = HeightSample(x, z + 1), h11 = HeightSample(x + 1, z + 1);
  // Each square is split along the diagonal from (x+1, z) to (x, z+1), as the collider does.
  float h;
  // Both formulas agree on the diagonal, so the surface has no step there. With h10 = h01 = 1 and
  // the others 0, fx = fz = 0.75 gives 0.25 + 0.25 = 0.5.
  if (fx + fz <= 1.0f)
    h = h00 + (h10 - h00) * fx + (h01 - h00) * fz;
  else
    h = h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
  return h * Size.y;
}

Vec3 Terrain::GridNormal(int x, int z) const {
  const int n = std::max(HeightmapResolution, 2);
  const float cellX = Size.x / (n - 1), cellZ = Size.z / (n - 1);
  const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, n - 1);
  const int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, n - 1);
  // Divides by the cells really spanned: two inside the grid, one at an edge where the neighbour
  // is clamped. A surface rising 1 m per metre in x gives about (-0.707, 0.707, 0).
  const float dhdx = (HeightSample(x1, z) - HeightSample(x0, z)) * Size.y / ((x1 - x0) * cellX);
  const float dhdz = (HeightSample(x, z1) - HeightSample(x, z0)) * Size.y / ((z1 - z0) * cellZ);
  return glm::normalize(Vec3(-dhdx, 1.0f, -dhdz));
}

Vec3 Terrain::GetInterpolatedNormal(float normalizedX, float normalizedZ) const {
  const int n = std::max(HeightmapResolution, 2);
  const float gx = std::clamp(normalizedX, 0.0f, 1.0f) * (n - 1);
  const float gz = std::clamp(normalizedZ, 0.0f, 1.0f) * (n - 1);
  const int x = std::min(static_cast<int>(gx), n - 2);
  const int z = std::min(static_cast<int>(gz), n - 2);
  const float fx = gx - x, fz = gz - z;
  const Vec3 a = glm::mix(GridNormal(x, z), GridNormal(x + 1, z), fx);
  const Vec3 b = glm::mix(GridNormal(x, z + 1), GridNormal(x + 1, z + 1), fx);
  // Blending unit vectors shortens them: (0.6, 0.8, 0) and (-0.6, 0.8, 0) average to length 0.8.
  return glm::normalize(glm::mix(a, b, fz));
}

}  // namespace sk
