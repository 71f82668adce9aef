#pragma once
// A chasing driver's tuning: the common driver settings (AIConfig) and the chasing ones.
#include "ai/BaseAIConfigAsset.h"
#include "ai/PursuitAIConfig.h"
#include "engine/scene/Reflect.h"

class PursuitAIConfigAsset : public BaseAIConfigAsset {
 public:
  ::PursuitAIConfig PursuitAIConfig;

  static void Reflect(sk::Reflector<PursuitAIConfigAsset>& r) {
    r.Base<BaseAIConfigAsset>();
    r.Field("PursuitAIConfig", &PursuitAIConfigAsset::PursuitAIConfig);
  }
};
