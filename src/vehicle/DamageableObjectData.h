#pragma once
// What one collision does to one part: the damage controller offers every hit of the
// collision and then applies only the largest.
#include "engine/scene/Ref.h"
#include "vehicle/DamageableObject.h"

struct DamageableObjectData {
  explicit DamageableObjectData(::DamageableObject* part) : DamageableObject(part) {}

  // Keeps the larger of the damage so far and this one.
  void TrySetMaxDamage(float damage);
  // Gives the part the kept damage when there is some (and the part still exists), then
  // starts over from 0.
  void ApplyDamage();

  sk::Ref<::DamageableObject> DamageableObject;
  float Damage = 0.0f;
};
