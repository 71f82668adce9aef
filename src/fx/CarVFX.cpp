/*
 * Switches and emits a car's particle effects. Awake hides the three engine-damage effects and
 * subscribes to the engine part's health and to back-fires. Update polls the car for exhaust and
 * boost and passes the engine's health to HealthScript::HealthDamage_var. The damage effects are
 * switched only by health events, so they stay hidden until the first one.
 */
#include "fx/CarVFX.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/HealthScript.h"
#include "vehicle/CarController.h"
#include "vehicle/DamageableObject.h"

namespace {

// Engine load from which the exhaust puffs.
constexpr float ExhaustLoad = 0.1f;

// Compares first, so an object already in the wanted state is left alone.
void Show(sk::ParticleSystem* system, bool shown) {
  if (system && system->GetGameObject().ActiveSelf() != shown) system->GetGameObject().SetActive(shown);
}

void EmitOne(const std::vector<sk::Ref<sk::ParticleSystem>>& systems) {
  for (const sk::Ref<sk::ParticleSystem>& system : systems)
    if (system) system->Emit(1);
}

}  // namespace

void CarVFX::Reflect(sk::Reflector<CarVFX>& r) {
  r.Base<VehicleVFX>();
  r.Field("ExhaustParticles", &CarVFX::ExhaustParticles);
  r.Field("BackFireParticles", &CarVFX::BackFireParticles);
  r.Field("BoostParticles", &CarVFX::BoostParticles);
  r.Field("EngineHealth75Particles", &CarVFX::EngineHealth75Particles);
  r.Field("EngineHealth50Particles", &CarVFX::EngineHealth50Particles);
  r.Field("EngineHealth25Particles", &CarVFX::EngineHealth25Particles);
}
SK_REGISTER_TYPE(CarVFX);

void CarVFX::Awake() {
  VehicleVFX::Awake();
  Car = dynamic_cast<CarController*>(Vehicle.Get());
  if (!Car) {
    sk::Log::Error("[{0}] VehicleVFX without VehicleController in parent", GetGameObject().Name);
    SetEnabled(false);
    return;
  }
  Show(EngineHealth75Particles.Get(), false);
  Show(EngineHealth50Particles.Get(), false);
  Show(EngineHealth25Particles.Get(), false);
  // Without an engine part nothing is subscribed here and the damage effects stay hidden.
  if (DamageableObject* engine = Car->EngineDamageableObject.Get())
    healthToken_ = engine->OnChangeHealthAction.Add([this](float change) { OnChangeHealthEngine(change); });
  backFireToken_ = Car->BackFireAction.Add([this] { OnBackFire(); });
}

void CarVFX::OnDestroy() {
  if (CarController* car = Car.Get()) {
    if (backFireToken_) car->BackFireAction.Remove(backFireToken_);
    // The engine part is reached through the car, so once the car is gone neither subscription is
    // touched.
    if (DamageableObject* engine = car->EngineDamageableObject.Get(); engine && healthToken_)
      engine->OnChangeHealthAction.Remove(healthToken_);
  }
  VehicleVFX::OnDestroy();
}

void CarVFX::Update() {
  if (!Car) return;
  if (DamageableObject* engine = Car->EngineDamageableObject.Get())
    HealthScript::HealthDamage_var = engine->HealthPercent();
  UpdateWheels();
  if (!ExhaustParticles.empty() && Car->EngineLoad >= ExhaustLoad) EmitOne(ExhaustParticles);
  // Boosting without throttle emits nothing; otherwise each system gives one particle per frame.
  if (Car->InBoost && Car->CurrentAcceleration > 0.0f) EmitOne(BoostParticles);
}

void CarVFX::OnChangeHealthEngine(float) {
  DamageableObject* engine = Car ? Car->EngineDamageableObject.Get() : nullptr;
  if (!engine) return;
  const float h = engine->HealthPercent();
  // At 0.6 only the 75 effect shows, at 0.4 only the 50, and at 0.2 the 50 and 25 together. Above
  // 0.75 all three are hidden.
  Show(EngineHealth75Particles.Get(), h > 0.5f && h <= 0.75f);
  Show(EngineHealth50Particles.Get(), h <= 0.5f);
  Show(EngineHealth25Particles.Get(), h <= 0.25f);
}

void CarVFX::OnBackFire() { EmitOne(BackFireParticles); }
