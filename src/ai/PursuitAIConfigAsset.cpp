/*
 * Registers PursuitAIConfigAsset, whose reflected fields include those of its base.
 */
#include "ai/PursuitAIConfigAsset.h"

SK_REGISTER_TYPE(PursuitAIConfigAsset);
