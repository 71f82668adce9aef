/*
 * Registers the abstract ground entity type, whose Reflect binds no fields.
 */
#include "vehicle/IGroundEntity.h"

SK_REGISTER_TYPE(IGroundEntity);
