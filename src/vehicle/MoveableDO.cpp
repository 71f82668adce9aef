/*
 * Shifts a part in its parent's space and remembers where it sat before the first push, so the
 * parent's own motion never counts as displacement.
 */
#include "vehicle/MoveableDO.h"

#include "engine/scene/Transform.h"

SK_REGISTER_TYPE(MoveableDO);

void MoveableDO::MoveObject(sk::Vec3 damageVelocity) {
  sk::Transform& transform = GetTransform();
  if (!moved_) {
    fittedPosition_ = transform.LocalPosition();
    moved_ = true;
  }
  transform.SetLocalPosition(transform.LocalPosition() + damageVelocity);
}

// Straight-line distance, not the path: a push and its exact opposite give 0.
float MoveableDO::PushedDistance() const {
  return moved_ ? glm::length(GetTransform().LocalPosition() - fittedPosition_) : 0.0f;
}
