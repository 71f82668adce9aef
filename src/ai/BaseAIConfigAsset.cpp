/*
 * Registers the settings asset, which reflects its base's fields before AIConfig.
 */
#include "ai/BaseAIConfigAsset.h"

SK_REGISTER_TYPE(BaseAIConfigAsset);
