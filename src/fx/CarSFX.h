#pragma once
// The sounds of a car on top of the vehicle's: the engine loop, whose pitch follows the
// engine speed from MinEnginePitch at the engine's minimum rpm to MaxEnginePitch at its
// maximum; the turbo's whine (louder and higher with pressure) and its blow-off when the
// throttle lifts or a gear change cuts the pressure; the boost's loop while boosting; and a
// random pop of BackFireClips at every back-fire.
//
// In the car templates this component sits on the object "CarSFX" right below the car's
// root, and the engine source on its child "EngineSource"; the level logic finds the engine
// sound by that path. The engine's volume is the authored one: only its pitch is driven here.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/AssetRef.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "fx/VehicleSFX.h"

class CarController;

class CarSFX : public VehicleSFX {
 public:
  // --- engine --------------------------------------------------------------------------------
  sk::Ref<sk::AudioSource> EngineSource;
  float MinEnginePitch = 0.5f;
  float MaxEnginePitch = 1.5f;
  // --- turbo (optional) ----------------------------------------------------------------------
  sk::Ref<sk::AudioSource> TurboSource;
  sk::AssetRef<sk::AudioClip> TurboBlowOffClip;
  // Blow-off volume at full pressure.
  float MaxBlowOffVolume = 0.5f;
  // Seconds of real time between two blow-offs.
  float MinTimeBetweenBlowOffSounds = 1.0f;
  // Whine volume at full pressure, and its pitch from no pressure to full.
  float MaxTurboVolume = 0.5f;
  float MinTurboPith = 0.5f;
  float MaxTurboPith = 1.5f;
  // --- boost and back-fire -------------------------------------------------------------------
  sk::Ref<sk::AudioSource> BoostSource;
  std::vector<sk::AssetRef<sk::AudioClip>> BackFireClips;
  // Plays the blow-offs and back-fires.
  sk::Ref<sk::AudioSource> OtherEffectsSource;

  // --- run-time ------------------------------------------------------------------------------
  sk::Ref<CarController> Car;
  // Real time since start-up of the last blow-off (−inf: none yet).
  float LastBlowOffTime = -1e30f;

  // Per-frame steps, also run once at the start.
  void UpdateTurbo();
  void UpdateBoost();
  // Subscribed to the car's BackFireAction.
  void OnBackFire();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<CarSFX>& r);

 private:
  void UpdateEngine();

  sk::EventToken backFireToken_ = 0;
};
