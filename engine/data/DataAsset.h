#pragma once
// A data asset: a plain record of fields shared by the objects that point at it (settings,
// surface definitions, driver tunings). Loaded from a JSON file {"type": "Name", field: value}
// and kept by the resource store for the life of the game.
#include <memory>
#include <string>

#include "engine/scene/Object.h"

namespace sk {

class DataAsset : public Object, public std::enable_shared_from_this<DataAsset> {
 public:
  // The path it was loaded from ("resources/Settings.json"), empty for one written inline.
  std::string AssetPath;
};

}  // namespace sk
