#include "vehicle/MoveableDO.h"

#include "engine/scene/Transform.h"

SK_REGISTER_TYPE(MoveableDO);

void MoveableDO::MoveObject(sk::Vec3 damageVelocity) {
  sk::Transform& transform = GetTransform();
  transform.SetLocalPosition(transform.LocalPosition() + damageVelocity);
}
