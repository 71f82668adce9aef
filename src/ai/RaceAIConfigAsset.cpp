/*
 * Registers RaceAIConfigAsset, whose reflected fields include those of its base.
 */
#include "ai/RaceAIConfigAsset.h"

SK_REGISTER_TYPE(RaceAIConfigAsset);
