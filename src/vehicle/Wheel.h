#pragma once
// One wheel of a vehicle. It drives the engine's physics wheel (suspension and tyre) with the
// car's drive, brake, hand-brake and steering commands scaled by its own settings; smooths the
// tyre's slip and tells how far the tyre is past its grip; warms the tyre while it slides;
// takes its grip from the surface under it; wobbles when damaged; and when it dies, stops
// working while its visual comes off and rolls away as a free body.
#include <vector>

#include "engine/core/Types.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/WheelHit.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/MoveableDO.h"

class VehicleController;

class Wheel : public MoveableDO {
 public:
  // --- authored ------------------------------------------------------------------------------
  // Share of the car's steering angle: 0 not steered, 1 fully, negative counter-steered.
  float SteerPercent = 0.0f;
  // Receives engine torque.
  bool DriveWheel = false;
  // Brake torque at full brake and for the hand brake (N·m).
  float MaxBrakeTorque = 0.0f;
  // The hand brake acts on this wheel.
  bool HandBrakeWheel = false;
  // The visual wheel, and the optional brake calliper (follows position and steering, not spin).
  sk::Ref<sk::Transform> WheelView;
  sk::Ref<sk::Transform> BrakeSupport;
  // Wobble of the visual per full health's worth of damage (degrees).
  float MaxVisualDamageAngle = 5.0f;

  // --- state ---------------------------------------------------------------------------------
  // Smoothed absolute slips: each physics step halves the weight of the past.
  float CurrentForwardSlip = 0.0f;
  float CurrentSidewaysSlip = 0.0f;
  // How far the tyre is past its grip peak, 0 … 1.
  float SlipNormalized = 0.0f;
  // Tyre heat from sliding, 0 … 1.
  float WheelTemperature = 0.0f;
  // World point of the last ground contact.
  sk::Vec3 HitPoint{0.0f};
  // The wheel's local position at creation (the dashboard draws the wheel layout from it).
  sk::Vec3 LocalPositionOnAwake{0.0f};
  // The direct children of WheelView, in order.
  std::vector<sk::Ref<sk::Transform>> ViewChilds;
  // The physics wheel on the same object.
  sk::Ref<sk::PhysicsWheel> PhysicsWheel;
  // World pose of the physics wheel, copied to the visual every frame it is on screen.
  sk::Vec3 Position{0.0f};
  sk::Quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // The vehicle the wheel belongs to.
  sk::Ref<VehicleController> Vehicle;
  // The last ground contact of the physics wheel.
  sk::WheelHit Hit;

  // Temperature units per second, up while sliding and down otherwise.
  static constexpr float TemperatureChangeSpeed = 0.1f;

  // --- readings ------------------------------------------------------------------------------
  // Rotation speed, revolutions per minute, positive rolling forward.
  float RPM() const;
  float Radius() const;
  // False for a dead wheel; else whether the physics wheel touches the ground.
  bool IsGrounded() const;
  bool IsSteeringWheel() const;
  float CurrentMaxSlip() const;
  // The smoothed slip is past the asymptote slip of that direction's friction curve.
  bool HasForwardSlip() const;
  bool HasSideSlip() const;
  const sk::WheelHit& GetHit() const { return Hit; }
  // The surface under the tyre. Setting a different one rewrites the stiffness of both friction
  // curves to its WheelStiffness (an empty one leaves them as they are).
  GroundConfig* CurrentGroundConfig() const { return _CurrentGroundConfig.Get(); }
  void SetCurrentGroundConfig(GroundConfig* config);
  // The scene's default surface.
  GroundConfig* DefaultGroundConfig() const;

  // --- commands (the car issues them every physics step; brake and hand brake both write the
  // one brake torque, so the last of a step wins) ---------------------------------------------
  // Motor torque on a drive wheel, or on any wheel when forceSetTroque is set.
  void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
  // brake is the pedal, 0 … 1.
  void SetBrakeTorque(float brake);
  // Full brake torque on a hand-brake wheel while on; otherwise no brake torque at all.
  void SetHandBrake(bool on);
  // SteerPercent × angle (degrees) on a steering wheel.
  void SetSteerAngle(float angle);

  // --- moments -------------------------------------------------------------------------------
  void Awake() override;
  // Reads the physics wheel's ground hit and applies it.
  void FixedUpdate() override;
  // One physics step's bookkeeping from a ground hit (null: in the air): smoothed slips,
  // SlipNormalized, the surface under the tyre and the temperature over deltaTime seconds.
  void ApplyGroundHit(const sk::WheelHit* hit, float deltaTime);
  // Copies the physics pose to the visual while the vehicle is on screen.
  void Update() override;
  void OnDestroy() override;

  // Damage also turns the visual's parts about their up axes, so a hurt wheel wobbles.
  void SetDamage(float damage) override;
  // Stops the wheel and lets its visual fall off as a free body.
  void DoDeath() override;

  static void Reflect(sk::Reflector<Wheel>& r);

 private:
  // The vehicle was reset: the slips and the surface start over.
  void OnVehicleReset();

  sk::Ref<GroundConfig> _CurrentGroundConfig;
  sk::EventToken resetToken_ = 0;
};
