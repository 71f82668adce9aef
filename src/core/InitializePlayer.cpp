/*
 * Binds a rig to its vehicle, from Start or by a direct Initialize call.
 */
#include "core/InitializePlayer.h"

#include "engine/core/Log.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

bool InitializePlayer::Initialize(VehicleController* vehicle) {
  // Assigned before the null check, so a null vehicle also clears an earlier binding.
  Vehicle = vehicle;
  // Null for a vehicle that is no car, yet initialization still succeeds.
  Car = dynamic_cast<CarController*>(vehicle);
  IsInitialized = vehicle != nullptr;
  if (!IsInitialized) sk::Log::Error("Error initialize player: Car is null");
  return IsInitialized;
}

void InitializePlayer::Start() {
  // Without a TargetVehicle, a binding made earlier through Initialize stays untouched.
  if (TargetVehicle) Initialize(TargetVehicle.Get());
}

void InitializePlayer::Reflect(sk::Reflector<InitializePlayer>& r) {
  r.Field("TargetVehicle", &InitializePlayer::TargetVehicle);
  r.Field("Vehicle", &InitializePlayer::Vehicle);
  r.Field("Car", &InitializePlayer::Car);
  r.Field("IsInitialized", &InitializePlayer::IsInitialized);
}

SK_REGISTER_TYPE(InitializePlayer);
