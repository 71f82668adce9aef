#pragma once
// Terrain: a height field with painted layers, shared by the physics (TerrainCollider) and the
// renderer. The terrain lies axis-aligned with its corner at the object's position: heights
// cover x in [0, Size.x] and z in [0, Size.z]; a height sample h in 0..1 stands Size.y * h above
// the corner. The splat map gives each layer's weight per cell of an AlphamapResolution² grid
// over the same area.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Terrain : public Component {
 public:
  // Width (x), height scale (y) and length (z), metres.
  Vec3 Size{100.0f, 20.0f, 100.0f};
  // Samples per side of the height grid (at least 2); the grid spans the whole Size.
  int HeightmapResolution = 33;
  // HeightmapResolution² samples, 0..1, row by row along z: index z * HeightmapResolution + x.
  std::vector<float> Heights;
  // Cells per side of the splat map.
  int AlphamapResolution = 16;
  // One name per paint layer; the count of layers is their number.
  std::vector<std::string> LayerNames;
  // Layer weights, AlphamapResolution² × layers, ordered [x][z][layer]:
  // index (x * AlphamapResolution + z) * layers + layer.
  std::vector<float> Alphamaps;

  int LayerCount() const { return static_cast<int>(LayerNames.size()); }
  // The height sample at grid point (x, z), 0..1; 0 outside the grid or for missing data.
  float HeightSample(int x, int z) const;
  void SetHeightSample(int x, int z, float height);
  // Weight of a layer in splat cell (x, z); 0 outside the map or for missing data.
  float AlphamapWeight(int x, int z, int layer) const;
  void SetAlphamapWeight(int x, int z, int layer, float weight);
  // Resizes Heights and Alphamaps to their resolutions (new samples 0) and marks the change.
  void Allocate();

  // Surface height at a world point's x and z, in metres above the terrain's corner, on the
  // same two triangles per grid square the collider uses. Points outside are clamped onto it.
  float SampleHeight(const Vec3& worldPosition) const;
  // Smooth surface normal at normalised coordinates (0..1 over x and z), interpolated between
  // the grid points' normals.
  Vec3 GetInterpolatedNormal(float normalizedX, float normalizedZ) const;
  // A world point in normalised terrain coordinates (x, z each 0..1 across the terrain).
  Vec2 WorldToNormalized(const Vec3& worldPosition) const;
  // A world point in splat-map coordinates: cell (i, j) covers [i, i+1) × [j, j+1).
  Vec2 WorldToAlphamap(const Vec3& worldPosition) const;
  // The corner of the terrain in the world (the object's position).
  Vec3 Origin() const;

  // Heights or size changed through the fields: colliders rebuild. Setters call it themselves.
  void MarkChanged() { ++version_; }
  uint64_t Version() const { return version_; }

  static void Reflect(Reflector<Terrain>& r);

 private:
  Vec3 GridNormal(int x, int z) const;
  uint64_t version_ = 1;
};

}  // namespace sk
