/*
 * Builds the default levels in rising order; values left off a row keep the struct's defaults.
 */
#include "engine/render/device/QualityLevel.h"

namespace sk {

std::vector<QualityLevel> QualityLevel::DefaultLevels() {
  return {
      {"Low", false, 512, 30.0f, 300, 1, 220.0f, 4},
      {"Medium", true, 2048, 50.0f, 1000, 1},
      {"High", true, 4096, 80.0f, 3000, 4},
      {"Ultra", true, 4096, 120.0f, 8000, 8},
  };
}

}  // namespace sk
