#pragma once
// A racing driver's tuning: the common driver settings (AIConfig) and the racing ones.
#include "ai/BaseAIConfigAsset.h"
#include "ai/RaceAIConfig.h"
#include "engine/scene/Reflect.h"

class RaceAIConfigAsset : public BaseAIConfigAsset {
 public:
  ::RaceAIConfig RaceAIConfig;

  static void Reflect(sk::Reflector<RaceAIConfigAsset>& r) {
    r.Base<BaseAIConfigAsset>();
    r.Field("RaceAIConfig", &RaceAIConfigAsset::RaceAIConfig);
  }
};
