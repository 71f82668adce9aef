#pragma once
// A damageable part that impacts also push in.
#include "engine/core/Types.h"
#include "engine/scene/Reflect.h"
#include "vehicle/DamageableObject.h"

class MoveableDO : public DamageableObject {
 public:
  // Adds damageVelocity to the part's local position (wheels refine it).
  virtual void MoveObject(sk::Vec3 damageVelocity);

  static void Reflect(sk::Reflector<MoveableDO>& r) { r.Base<DamageableObject>(); }
};
