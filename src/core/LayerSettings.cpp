/*
 * Makes the layer mask asset known to the engine's type registry.
 */
#include "core/LayerSettings.h"

SK_REGISTER_TYPE(LayerSettings);
