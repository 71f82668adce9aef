#include "vehicle/TerrainGroundEntity.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

SK_REGISTER_TYPE(TerrainGroundEntity);

void TerrainGroundEntity::Awake() {
  for (const TerrainGroundConfig& entry : GroundConfigs) {
    if (GroundConfigsDictionary.count(entry.TextureIndex)) {
      sk::Log::Error("[TerrainGroundDetection.GroundConfigs] The value [{0}] is already in the dictionary",
                     static_cast<int>(entry.TextureIndex));
      continue;
    }
    GroundConfigsDictionary.emplace(entry.TextureIndex, sk::Ref<GroundConfig>(entry.GroundConfig.Get()));
  }

  Terrain = GetComponent<sk::Terrain>();
  TerrainData = Terrain;
  if (!Terrain) {
    sk::Log::Error("[{0}] TerrainGroundEntity without Terrain", GetGameObject().Name);
    return;
  }
  TerrainPos = Terrain->Origin();
  // There is no authoring step that could have saved the map with the scene: it is made here,
  // from the splat map the terrain was loaded with.
  CacheDominantTextures();
}

void TerrainGroundEntity::CacheDominantTextures() {
  if (!TerrainData) return;
  const sk::Terrain& data = *TerrainData;
  const int resolution = std::max(data.AlphamapResolution, 0);
  StepX = resolution > 0 ? data.Size.x / static_cast<float>(resolution) : 0.0f;
  StepZ = resolution > 0 ? data.Size.z / static_cast<float>(resolution) : 0.0f;
  DominateTextures.assign(static_cast<size_t>(resolution) * static_cast<size_t>(resolution), 0);
  const int layers = data.LayerCount();
  for (int i = 0; i < resolution; ++i) {
    for (int j = 0; j < resolution; ++j) {
      int dominant = 0;
      float heaviest = 0.0f;
      for (int layer = 0; layer < layers; ++layer) {
        const float weight = data.AlphamapWeight(i, j, layer);
        if (weight > heaviest) {
          heaviest = weight;
          dominant = layer;
        }
      }
      DominateTextures[static_cast<size_t>(resolution) * i + j] = static_cast<uint8_t>(dominant);
    }
  }
  cachedResolution_ = resolution;
  sk::Log::Info("Dominant textures cached");
}

GroundConfig* TerrainGroundEntity::GetGroundConfig(const sk::Vec3& position) {
  const int resolution = cachedResolution_;
  if (resolution <= 0 || !(StepX > 0.0f) || !(StepZ > 0.0f)) return DefaultConfig.Get();
  const float x = (position.x - TerrainPos.x) / StepX;
  const float z = (position.z - TerrainPos.z) / StepZ;
  // Cells are counted from the corner: a point before it is off the map, even where cutting
  // the fraction towards zero would give cell 0. The comparisons also keep not-a-number and
  // huge values away from the conversion to int.
  if (!(x >= 0.0f && x < static_cast<float>(resolution) && z >= 0.0f && z < static_cast<float>(resolution)))
    return DefaultConfig.Get();
  const int i = static_cast<int>(x);
  const int j = static_cast<int>(z);
  const size_t index = static_cast<size_t>(resolution) * i + j;
  if (i >= resolution || j >= resolution || index >= DominateTextures.size()) return DefaultConfig.Get();
  auto found = GroundConfigsDictionary.find(DominateTextures[index]);
  if (found != GroundConfigsDictionary.end() && found->second) return found->second.Get();
  return DefaultConfig.Get();
}
