/*
 * Makes the object template asset known to the engine's type registry.
 */
#include "core/ResourcesSettings.h"

SK_REGISTER_TYPE(ResourcesSettings);
