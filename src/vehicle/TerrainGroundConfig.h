#pragma once
// The surface of one paint layer of a terrain.
#include <cstdint>
#include <string>

#include "engine/data/AssetRef.h"
#include "engine/scene/Reflect.h"
#include "vehicle/GroundConfig.h"

struct TerrainGroundConfig {
  // Label for authors.
  std::string Caption;
  // The paint layer (index into the terrain's layers).
  uint8_t TextureIndex = 0;
  sk::AssetRef<::GroundConfig> GroundConfig;

  static void Reflect(sk::Reflector<TerrainGroundConfig>& r) {
    r.Field("Caption", &TerrainGroundConfig::Caption);
    r.Field("TextureIndex", &TerrainGroundConfig::TextureIndex);
    r.Field("GroundConfig", &TerrainGroundConfig::GroundConfig);
  }
};
