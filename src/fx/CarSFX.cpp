/*
 * Drives a car's looping sources and one-shots from the state of its CarController. Start takes
 * Car from the Vehicle and subscribes to BackFireAction; after that Update polls the car for
 * turbo, boost and engine, while back-fires arrive through the event. Blow-offs and back-fires
 * share OtherEffectsSource.
 */
#include "fx/CarSFX.h"

#include "core/MathExtentions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"

namespace {

// Turbo pressure above which lifting off (or a gear change) blows off.
constexpr float BlowOffTurbo = 0.2f;
// Throttle below which the driver counts as having lifted off.
constexpr float LiftedThrottle = 0.2f;

}  // namespace

void CarSFX::Reflect(sk::Reflector<CarSFX>& r) {
  r.Base<VehicleSFX>();
  r.Field("EngineSource", &CarSFX::EngineSource);
  r.Field("MinEnginePitch", &CarSFX::MinEnginePitch);
  r.Field("MaxEnginePitch", &CarSFX::MaxEnginePitch);
  r.Field("TurboSource", &CarSFX::TurboSource);
  r.Field("TurboBlowOffClip", &CarSFX::TurboBlowOffClip);
  r.Field("MaxBlowOffVolume", &CarSFX::MaxBlowOffVolume);
  r.Field("MinTimeBetweenBlowOffSounds", &CarSFX::MinTimeBetweenBlowOffSounds);
  r.Field("MaxTurboVolume", &CarSFX::MaxTurboVolume);
  r.Field("MinTurboPith", &CarSFX::MinTurboPith);
  r.Field("MaxTurboPith", &CarSFX::MaxTurboPith);
  r.Field("BoostSource", &CarSFX::BoostSource);
  r.Field("BackFireClips", &CarSFX::BackFireClips);
  r.Field("OtherEffectsSource", &CarSFX::OtherEffectsSource);
}
SK_REGISTER_TYPE(CarSFX);

void CarSFX::Start() {
  VehicleSFX::Start();
  Car = dynamic_cast<CarController*>(Vehicle.Get());
  if (!Car) {
    sk::Log::Error("[{0}] CarSFX without CarController in parent", GetGameObject().Name);
    SetEnabled(false);
    return;
  }
  // UpdateTurbo and UpdateBoost return early for a car without the feature, so a source that is
  // already playing has to be stopped here.
  if (!Car->Engine.EnableBoost && BoostSource) BoostSource->Stop();
  if (!Car->Engine.EnableTurbo && TurboSource) TurboSource->Stop();
  UpdateTurbo();
  UpdateBoost();
  backFireToken_ = Car->BackFireAction.Add([this] { OnBackFire(); });
}

void CarSFX::OnDestroy() {
  // The car may be gone before this component, and the token stays 0 when Start found no car.
  if (CarController* car = Car.Get(); car && backFireToken_) car->BackFireAction.Remove(backFireToken_);
  VehicleSFX::OnDestroy();
}

void CarSFX::Update() {
  if (!Car) return;
  VehicleSFX::Update();
  UpdateTurbo();
  UpdateBoost();
  UpdateEngine();
}

void CarSFX::UpdateEngine() {
  if (!EngineSource) return;
  const float range = Car->Engine.MaxRPM - Car->Engine.MinRPM;
  // An empty rpm range gives the lowest pitch. With 1000 to 7000 rpm, 4000 rpm gives r = 0.5 and,
  // at the default pitches, 0.5 + 1.0 × 0.5 = 1.0.
  const float r = range > 0.0f ? MathExtentions::Clamp((Car->EngineRPM - Car->Engine.MinRPM) / range) : 0.0f;
  EngineSource->Pitch = MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * r;
}

void CarSFX::UpdateTurbo() {
  if (!Car || !Car->Engine.EnableTurbo || !TurboSource) return;
  const float t = Car->CurrentTurbo;
  TurboSource->Volume = MaxTurboVolume * t;
  TurboSource->Pitch = MinTurboPith + (MaxTurboPith - MinTurboPith) * t;

  const float now = sk::Engine::Clock().RealtimeSinceStartup();
  const bool pressureCut = Car->CurrentAcceleration < LiftedThrottle || Car->ChangeGearTimer > 0.0f;
  // While the pressure stays above the threshold with the throttle lifted, the blow-off repeats
  // each time the spacing has passed. At pressure 0.6 and the default volume it plays at 0.3.
  if (t > BlowOffTurbo && pressureCut && now - LastBlowOffTime > MinTimeBetweenBlowOffSounds) {
    if (OtherEffectsSource && TurboBlowOffClip) OtherEffectsSource->PlayOneShot(TurboBlowOffClip, MaxBlowOffVolume * t);
    LastBlowOffTime = now;
  }
}

void CarSFX::UpdateBoost() {
  if (!Car || !Car->Engine.EnableBoost || !BoostSource) return;
  if (Car->InBoost) {
    // Play is called only on a silent source, so the loop is not started anew in each frame of a
    // boost.
    if (!BoostSource->IsPlaying()) BoostSource->Play();
  } else if (BoostSource->IsPlaying()) {
    BoostSource->Stop();
  }
}

void CarSFX::OnBackFire() {
  // An empty list must end here, since pick indexes it directly.
  if (BackFireClips.empty() || !OtherEffectsSource) return;
  const int pick = sk::Random::Global().Range(0, static_cast<int>(BackFireClips.size()));
  OtherEffectsSource->PlayOneShot(BackFireClips[static_cast<size_t>(pick)]);
}
