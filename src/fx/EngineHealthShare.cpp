/*
 * Copies the engine health of this object's car into a static; without a car it stays unchanged.
 */
#include "fx/EngineHealthShare.h"

#include "engine/scene/GameObject.h"
#include "game/HealthScript.h"
#include "vehicle/CarController.h"

void EngineHealthShare::Update() {
  if (auto* car = GetGameObject().GetComponent<CarController>()) HealthScript::HealthDamage_var = car->EngineHealth();
}

SK_REGISTER_TYPE(EngineHealthShare);
