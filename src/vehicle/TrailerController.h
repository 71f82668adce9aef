#pragma once
// A towed vehicle without an engine. A car hitches it through its hitch trigger; the trailer
// then ties its hitch point to the car's with a configurable joint whose slack it pulls in
// smoothly, raises its parking stand, brakes with the car, lets the car's lights drive its own,
// and releases itself through the car when the joint breaks.
#include "engine/core/Types.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "vehicle/ConfigurableJointConfig.h"
#include "vehicle/ITrailer.h"
#include "vehicle/VehicleController.h"

class CarController;
class CarLighting;

class TrailerController : public VehicleController, public ITrailer {
 public:
  // --- authored ------------------------------------------------------------------------------
  // The trailer's hitch point (a child of the trailer).
  sk::Ref<sk::Transform> TrailerConnectorPosition;
  // The parking stand, raised while hitched. May be missing: the trailer then has no stand.
  sk::Ref<sk::Transform> TrailerSupportObject;
  // The stand's local position while hitched and while free.
  sk::Vec3 ConnectedSupportPosition{0.0f};
  sk::Vec3 DisconnectedSupportPosition{0.0f};
  // Rate (1/s) at which the joint's slack is pulled in.
  float ConnectSpeed = 2.0f;
  // Settings of the hitch joint.
  ConfigurableJointConfig JointConfig;
  // The trailer's lights; the one on the trailer's object when not set.
  sk::Ref<::CarLighting> CarLighting;

  // --- state ---------------------------------------------------------------------------------
  // The towing car (empty while free).
  sk::Ref<CarController> ConnectedToCar;
  // The hitch joint while it exists.
  sk::Ref<sk::ConfigurableJoint> ConfigurableJoint;
  // Where the stand is moving to.
  sk::Vec3 SupportTargetPos{0.0f};

  // Motor torque given to the wheels while towed, so the physics wheels roll freely with the car.
  static constexpr float RollingMotorTorque = 0.0000001f;
  // Spring (N/m) of the joint's linear limit, which pulls the slack in; it is damped
  // critically for the car's and the trailer's masses.
  static constexpr float SlackSpring = 10000000.0f;

  // Hitches the trailer to `car`, or releases it when `car` is null (the car calls it).
  void ConnectVehicle(CarController* car) override;

  // Creation step: the base step, the stand's target, the lights.
  void Awake() override;
  // The stand, the joint's slack, a broken joint, and the wheels' brakes.
  void FixedUpdate() override;

  static void Reflect(sk::Reflector<TrailerController>& r);

 private:
  // Ties the trailer's hitch point to the car's.
  void CreateJoint(CarController& car);
  void DestroyJoint();
  void SetWheels(float motorTorque, float brake);
};
