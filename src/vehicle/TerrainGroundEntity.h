#pragma once
// The ground entity of a painted terrain: the surface at a point is the one of the paint layer
// that dominates the splat-map cell under it. Which layer dominates each cell is worked out
// once, when the entity is created (CacheDominantTextures), so that a lookup while driving is
// one array read and one map read.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/data/AssetRef.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Terrain.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/IGroundEntity.h"
#include "vehicle/TerrainGroundConfig.h"

class TerrainGroundEntity : public IGroundEntity {
 public:
  // Surface for paint layers without an entry, and for points off the map.
  sk::AssetRef<GroundConfig> DefaultConfig;
  // Surface per paint layer; the first entry for a layer wins.
  std::vector<TerrainGroundConfig> GroundConfigs;
  // Dominant paint layer of every splat-map cell, cell (i along x, j along z) at R × i + j.
  std::vector<uint8_t> DominateTextures;
  // World size of one splat-map cell along x and z (m).
  float StepX = 0.0f;
  float StepZ = 0.0f;
  // GroundConfigs by layer index.
  std::unordered_map<uint8_t, sk::Ref<GroundConfig>> GroundConfigsDictionary;
  // The terrain on the same object; it also holds the terrain's data (size, splat map).
  sk::Ref<sk::Terrain> Terrain;
  sk::Ref<sk::Terrain> TerrainData;
  // The terrain's corner in the world.
  sk::Vec3 TerrainPos{0.0f};

  // Creation: fills the layer map, takes the terrain and caches its dominant layers.
  void Awake() override;

  // The surface of the dominant layer at the point; DefaultConfig for a layer without an entry
  // and for a point off the cached map.
  GroundConfig* GetGroundConfig(const sk::Vec3& position) override;

  // Fills DominateTextures, StepX and StepZ from the terrain's splat map: per cell the layer of
  // the largest weight, the first one on ties, layer 0 where every weight is 0.
  void CacheDominantTextures();

  // Cells per side of the cached map (0 until cached).
  int CachedResolution() const { return cachedResolution_; }

  static void Reflect(sk::Reflector<TerrainGroundEntity>& r) {
    r.Base<IGroundEntity>();
    r.Field("DefaultConfig", &TerrainGroundEntity::DefaultConfig);
    r.Field("GroundConfigs", &TerrainGroundEntity::GroundConfigs);
    r.Field("DominateTextures", &TerrainGroundEntity::DominateTextures);
    r.Field("StepX", &TerrainGroundEntity::StepX);
    r.Field("StepZ", &TerrainGroundEntity::StepZ);
  }

 private:
  int cachedResolution_ = 0;
};
