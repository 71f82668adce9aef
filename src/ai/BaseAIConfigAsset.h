#pragma once
// A driver tuning shared by the AI drivers that point at it (or whose path offers it). The
// assets of the driver kinds derive from it and keep AIConfig for the common settings.
#include "ai/BaseAIConfig.h"
#include "engine/data/DataAsset.h"
#include "engine/scene/Reflect.h"

class BaseAIConfigAsset : public sk::DataAsset {
 public:
  ::BaseAIConfig AIConfig;

  static void Reflect(sk::Reflector<BaseAIConfigAsset>& r) {
    r.Base<sk::DataAsset>();
    r.Field("AIConfig", &BaseAIConfigAsset::AIConfig);
  }
};
