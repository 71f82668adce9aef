/*
 * Registers the drifting asset, which reflects the common settings before its own.
 */
#include "ai/DriftAIConfigAsset.h"

SK_REGISTER_TYPE(DriftAIConfigAsset);
