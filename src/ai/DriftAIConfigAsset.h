#pragma once
// A drifting driver's tuning: the common driver settings (AIConfig) and the drifting ones.
#include "ai/BaseAIConfigAsset.h"
#include "ai/DriftAIConfig.h"
#include "engine/scene/Reflect.h"

class DriftAIConfigAsset : public BaseAIConfigAsset {
 public:
  ::DriftAIConfig DriftAIConfig;

  static void Reflect(sk::Reflector<DriftAIConfigAsset>& r) {
    r.Base<BaseAIConfigAsset>();
    r.Field("DriftAIConfig", &DriftAIConfigAsset::DriftAIConfig);
  }
};
