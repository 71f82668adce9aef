/*
 * Finds the player's car and keeps a path driver on it. Start engages at once, then Update tries
 * the hitch every frame and repeats Engage on a real-time interval, which is how a changed car is
 * noticed. Car and Driver hold the last successful result and are what the hitching works from.
 */
#include "game/Autopilot.h"

#include "ai/AIPath.h"
#include "ai/BaseAIControl.h"
#include "core/InitializePlayer.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

void Autopilot::Reflect(sk::Reflector<Autopilot>&) {}

CarController* Autopilot::FindPlayerCar() {
  if (!sk::Engine::Exists()) return nullptr;
  for (InitializePlayer* rig : sk::GameObject::FindObjectsOfType<InitializePlayer>())
    if (rig->IsInitialized && rig->Car && rig->Car->GetGameObject().ActiveInHierarchy()) return rig->Car.Get();
  for (CarController* car : sk::GameObject::FindObjectsOfType<CarController>())
    if (car->GetGameObject().Name.rfind("Car_", 0) == 0) return car;
  return nullptr;
}

VehicleController* Autopilot::FindPlayerVehicle() {
  if (CarController* car = FindPlayerCar()) return car;
  if (!sk::Engine::Exists()) return nullptr;
  // Reached only without a player car, so a player car that the autopilot already drives is still
  // reported despite its AI driver.
  for (VehicleController* vehicle : sk::GameObject::FindObjectsOfType<VehicleController>())
    if (!vehicle->GetGameObject().GetComponent<BaseAIControl>()) return vehicle;
  return nullptr;
}

bool Autopilot::Engage() {
  CarController* car = FindPlayerCar();
  if (!car) return false;
  // Repeated calls stop here while the car is unchanged, so no second driver is added.
  if (car == Car.Get() && Driver) return true;
  // A path driver already on the car is adopted as it stands; no scene path is needed then.
  if (auto* driver = car->GetGameObject().GetComponent<PositioningAIControl>()) {
    Car = car;
    Driver = driver;
    return true;
  }
  const sk::Ref<AIPath>& path = AIPath::FirstPath();
  if (!path || !path->HasRoute()) {
    if (!reportedNoPath_) sk::Log::Error("[{0}] no AI path in the scene for the autopilot", GetGameObject().Name);
    reportedNoPath_ = true;
    return false;
  }
  // The driver takes the path's settings in its start step and makes itself the car's driver;
  // a player input bound to the car before or after leaves a path driver in charge.
  auto* driver = car->GetGameObject().AddComponent<RaceAIControl>();
  driver->AIPath = path;
  Car = car;
  Driver = driver;
  sk::Log::Info("[{0}] autopilot drives {1}", GetGameObject().Name, car->GetGameObject().Name);
  return true;
}

bool Autopilot::HitchTrailerInReach() {
  CarController* car = Car.Get();
  // The call below also disconnects, so a car already towing must return first or it would drop
  // its trailer.
  if (!car || car->ConnectedTrailer() || !car->NearestTrailer()) return false;
  car->TryConnectDisconnectTrailer();
  if (!car->ConnectedTrailer()) return false;
  sk::Log::Info("[{0}] autopilot hitches the trailer to {1}", GetGameObject().Name, car->GetGameObject().Name);
  return true;
}

void Autopilot::Start() {
  Engage();
  HitchTrailerInReach();
  nextCheck_ = sk::Engine::Clock().RealtimeSinceStartup() + RecheckSeconds;
}

void Autopilot::Update() {
  HitchTrailerInReach();
  const float now = sk::Engine::Clock().RealtimeSinceStartup();
  if (now < nextCheck_) return;
  nextCheck_ = now + RecheckSeconds;
  Engage();
}

SK_REGISTER_TYPE(Autopilot);
