#pragma once
// A damageable part that impacts also push in.
#include "engine/core/Types.h"
#include "engine/scene/Reflect.h"
#include "vehicle/DamageableObject.h"

class MoveableDO : public DamageableObject {
 public:
  // Adds damageVelocity to the part's local position (wheels refine it).
  virtual void MoveObject(sk::Vec3 damageVelocity);
  // How far impacts have moved the part from where it was before the first of them (m).
  float PushedDistance() const;

  static void Reflect(sk::Reflector<MoveableDO>& r) { r.Base<DamageableObject>(); }

 private:
  sk::Vec3 fittedPosition_{0.0f};
  bool moved_ = false;
};
