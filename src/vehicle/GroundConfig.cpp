/*
 * Registers the GroundConfig type; the header's Reflect binds its fields.
 */
#include "vehicle/GroundConfig.h"

SK_REGISTER_TYPE(GroundConfig);
