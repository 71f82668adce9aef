#pragma once
// Base of the player rig's components that serve one vehicle: the rig itself
// (PlayerController), the driver input, the camera and the dashboard. Initialize binds the
// vehicle; derived components call the base first and then bind themselves.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class CarController;
class GameController;
class VehicleController;

class InitializePlayer : public sk::Component {
 public:
  // Set by hand on a rig placed in a scene: the rig binds it before its first frame.
  sk::Ref<VehicleController> TargetVehicle;
  // The vehicle this component serves, and the same vehicle when it is a car.
  sk::Ref<VehicleController> Vehicle;
  sk::Ref<CarController> Car;
  bool IsInitialized = false;

  // The level's game controller, or none.
  GameController* GetGameController() const;

  // Binds the vehicle. Without one it logs "Error initialize player: Car is null" and
  // returns false.
  virtual bool Initialize(VehicleController* vehicle);

  // Binds TargetVehicle when it is set. Derived components with start logic of their own
  // replace this.
  void Start() override;

  static void Reflect(sk::Reflector<InitializePlayer>& r);
};
