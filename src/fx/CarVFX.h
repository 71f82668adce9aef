#pragma once
// The visual effects of a car on top of the vehicle's: exhaust puffs while the engine pulls,
// flames while boosting, a burst at every back-fire, and engine smoke in three stages as the
// engine is hurt (light below three quarters of its health, thick below a half, with black
// smoke added below a quarter). It also hands the engine's health share to the crash-health
// logic every frame (HealthScript::HealthDamage_var).
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "fx/VehicleVFX.h"

class CarController;

class CarVFX : public VehicleVFX {
 public:
  std::vector<sk::Ref<sk::ParticleSystem>> ExhaustParticles;
  std::vector<sk::Ref<sk::ParticleSystem>> BackFireParticles;
  std::vector<sk::Ref<sk::ParticleSystem>> BoostParticles;
  // Engine smoke: shown for 0.5 < health <= 0.75, for health <= 0.5, and for health <= 0.25.
  sk::Ref<sk::ParticleSystem> EngineHealth75Particles;
  sk::Ref<sk::ParticleSystem> EngineHealth50Particles;
  sk::Ref<sk::ParticleSystem> EngineHealth25Particles;

  sk::Ref<CarController> Car;

  // Subscribed to the engine part's health changes; the value is not used.
  void OnChangeHealthEngine(float changeValue);
  // Subscribed to the car's BackFireAction.
  void OnBackFire();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<CarVFX>& r);

 private:
  sk::EventToken healthToken_ = 0;
  sk::EventToken backFireToken_ = 0;
};
