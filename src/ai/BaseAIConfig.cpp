/*
 * Registers the common driver settings; the values and defaults are header-only.
 */
#include "ai/BaseAIConfig.h"

SK_REGISTER_TYPE(BaseAIConfig);
