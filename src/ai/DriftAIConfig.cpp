/*
 * Registers the forward ray settings; the values and defaults are header-only.
 */
#include "ai/DriftAIConfig.h"

SK_REGISTER_TYPE(DriftAIConfig);
