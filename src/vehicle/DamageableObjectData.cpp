/*
 * Reduces a collision's hits to one SetDamage call: 10, 40 and 25 reach the part as 40.
 */
#include "vehicle/DamageableObjectData.h"

#include <algorithm>

void DamageableObjectData::TrySetMaxDamage(float damage) { Damage = std::max(Damage, damage); }

void DamageableObjectData::ApplyDamage() {
  if (Damage > 0.0f && DamageableObject) DamageableObject->SetDamage(Damage);
  Damage = 0.0f;
}
