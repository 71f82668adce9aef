/*
 * Makes the root settings asset known to the engine's type registry.
 */
#include "core/Settings.h"

SK_REGISTER_TYPE(Settings);
