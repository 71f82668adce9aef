/*
 * Registers the single-surface ground entity and returns its one asset.
 */
#include "vehicle/ObjectGroundEntity.h"

SK_REGISTER_TYPE(ObjectGroundEntity);

::GroundConfig* ObjectGroundEntity::GetGroundConfig(const sk::Vec3&) { return GroundConfig.Get(); }
