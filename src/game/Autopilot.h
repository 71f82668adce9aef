#pragma once
// Lets a race driver drive the player's car (the runner's --autopilot): it finds the car the
// player rig drives, or the first car named "Car_..." when there is no rig, and puts a
// RaceAIControl on it that follows the scene's first AI path with that path's settings. It
// keeps watching: when the player's car changes (rebuilt, next car, a new level) the new car
// gets a driver of its own; a car left behind keeps the driver it was given. A car that starts
// beside a trailer (a delivery) hitches it: whenever the driven car has a trailer in reach and
// tows none, the autopilot presses the hitch.
#include "ai/RaceAIControl.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

class Autopilot : public sk::Component {
 public:
  // The car driven now, and the path driver driving it.
  sk::Ref<CarController> Car;
  sk::Ref<PositioningAIControl> Driver;

  // The player's car: the car of the first bound player rig component, else the first active
  // car whose object is named "Car_..."; null when there is neither.
  static CarController* FindPlayerCar();
  // The vehicle the player drives, for the report: the player's car, else the first active
  // vehicle that no AI driver drives; null when there is none.
  static VehicleController* FindPlayerVehicle();

  // Puts a race driver on the player's car unless it already has a path driver. False when
  // there is no player car or no AI path to follow (the latter logged once).
  bool Engage();

  // Hitches the trailer in reach of the driven car when it tows none. True when it hitched one.
  bool HitchTrailerInReach();

  void Start() override;
  // Hitches a trailer in reach every frame; follows a change of the player's car, looking again at most every
  // RecheckSeconds.
  void Update() override;

  static void Reflect(sk::Reflector<Autopilot>& r);

  // Real seconds between searches for the player's car.
  static constexpr float RecheckSeconds = 0.5f;

 private:
  float nextCheck_ = 0.0f;
  bool reportedNoPath_ = false;
};
