#pragma once
// The drivable car: a vehicle that reads its driver (ICarControl) every physics step and turns
// the pedals into engine speed, gear choice and wheel torque, and the steering input into
// wheel angles; it brakes, helps the driver hold a drift or turn on the spot, turns the
// visual steering wheel, and hitches and releases a trailer.
//
// Physics step, in this order: the vehicle's own step (speed, drift angle), engine,
// transmission (with the automatic gearbox), brakes, steering, visual steering wheel.
//
// Gears: −1 reverse, 0 neutral, 1 … n forward. AllGearsRatio holds the overall ratio of every
// gear, reverse first: {−ReversGearRatio × MainRatio, 0, GearsRatio[0] × MainRatio, ...}; the
// ratio of gear g is AllGearsRatio[g + 1].
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "vehicle/DamageableObject.h"
#include "vehicle/EngineConfig.h"
#include "vehicle/GearboxConfig.h"
#include "vehicle/ICarControl.h"
#include "vehicle/ITrailer.h"
#include "vehicle/InterfaceRef.h"
#include "vehicle/SteerConfig.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

class CarController : public VehicleController {
 public:
  // --- trailer hitch and steering wheel (authored) -------------------------------------------
  // Layers of the trailers' hitch triggers.
  int TrailerConnectorMask = 0;
  // The car's hitch point.
  sk::Ref<sk::Transform> TrailerConnectorPosition;
  // Rotation of the visual steering wheel at full lock (degrees).
  float SteerWheelMaxAngle = 180.0f;
  // The visual steering wheel (optional), and its authored tilt about x (taken at creation).
  sk::Ref<sk::Transform> SteerWheel;
  float SteerWheelStartXAngle = 0.0f;
  // Raised after every hitch and unhitch.
  sk::Event<> OnConnectTrailer;

  // A trailer's hitch trigger is in reach.
  bool CanConnectTrailer() const { return canConnectTrailer_; }
  // The towed trailer, and the trailer in reach (null when there is none, or when the thing in
  // reach is no trailer).
  ITrailer* ConnectedTrailer() const { return connectedTrailer_.Get(); }
  ITrailer* NearestTrailer() const { return nearestTrailer_.Get(); }

  // --- driver ---------------------------------------------------------------------------------
  // The driver; null for a car nobody drives, which is then inert.
  ICarControl* CarControl() const { return carControl_.Get(); }
  void SetCarControl(ICarControl* control) { carControl_ = control; }
  // While set, the driver is ignored: no throttle, brake, hand brake, steering or boost.
  bool BlockControl = false;

  // --- engine -----------------------------------------------------------------------------------
  EngineConfig Engine;
  // The engine's health (optional); a hurt engine gives only its health share of the throttle.
  sk::Ref<DamageableObject> EngineDamageableObject;
  // Engine speed (starts at 0 and rises to idle), the speed it is pulled towards, and how hard
  // it pulls, −1 … 1 (for the sounds).
  float EngineRPM = 0.0f;
  float TargetRPM = 0.0f;
  float EngineLoad = 0.0f;
  // An exhaust backfire happened.
  sk::Event<> BackFireAction;
  // Engine.MaxMotorTorque shared out per drive wheel (set at creation).
  float MaxMotorTorque = 0.0f;
  // Rev limiter: time left in the cut, and whether the cut is on.
  float CutOffTimer = 0.0f;
  bool InCutOff = false;
  // Effective throttle (after the reverse swap and engine health), turbo pressure 0 … 1,
  // effective brake.
  float CurrentAcceleration = 0.0f;
  float CurrentTurbo = 0.0f;
  float CurrentBrake = 0.0f;
  // Boost left (s), and whether the boost is on in this step.
  float BoostAmount = 0.0f;
  bool InBoost = false;

  // --- steering ---------------------------------------------------------------------------------
  SteerConfig Steer;
  // Steering angle of the previous step and now (degrees, positive to the right).
  float PrevSteerAngle = 0.0f;
  float CurrentSteerAngle = 0.0f;
  // The largest |SteerPercent| of the steering wheels.
  float WheelMaxSteerAngle = 0.0f;
  // The wheels that steer, in the order of Wheels.
  std::vector<sk::Ref<Wheel>> SteeringWheels;

  // --- gearbox ----------------------------------------------------------------------------------
  GearboxConfig Gearbox;
  // Raised with the new gear whenever the gear changes.
  sk::Event<int> OnChangeGearAction;
  // Time left in the gear change under way (s).
  float ChangeGearTimer = 0.0f;
  // Time since the gear last changed (s), for the automatic box's patience.
  float SinceGearChange = 0.0f;
  // Overall ratio of every gear, see above.
  std::vector<float> AllGearsRatio;
  // The wheels with DriveWheel set, in the order of Wheels.
  std::vector<sk::Ref<Wheel>> DriveWheels;

  // --- readings ---------------------------------------------------------------------------------
  float MaxRPM() const { return Engine.MaxRPM; }
  float MinRPM() const { return Engine.MinRPM; }
  int CurrentGear() const { return _CurrentGear; }
  // Index of the current gear in AllGearsRatio.
  int CurrentGearIndex() const { return _CurrentGear + 1; }
  // The highest forward gear.
  int HighestGear() const { return static_cast<int>(AllGearsRatio.size()) - 2; }
  bool InChangeGear() const { return ChangeGearTimer > 0.0f; }
  // The engine part's health share, 1 without one.
  float EngineHealth() const;
  // Torque factor now: the engine curve at EngineRPM, with turbo and boost.
  float CurrentMotorTorque() const;
  // The driver's steering, 0 without a driver or while blocked.
  float HorizontalControl() const;
  // A driver holds the hand brake and is not blocked.
  bool InHandBrake() const;

  // --- operations -------------------------------------------------------------------------------
  // One gear up or down (down from neutral is reverse); ignored during a gear change. An
  // up-shift may backfire.
  void NextGear();
  void PrevGear();
  // Raises BackFireAction with the given chance (the engine's ProbabilityBackfire without one).
  void PlayBackfireWithProbability();
  void PlayBackfireWithProbability(float probability);
  // The vehicle's reset, then the engine at idle and the gearbox in neutral.
  void ResetVehicle() override;
  // Releases the towed trailer, or hitches the one in reach; then raises OnConnectTrailer.
  // Nothing when there is neither.
  virtual void TryConnectDisconnectTrailer();

  // --- moments ----------------------------------------------------------------------------------
  void Awake() override;
  void FixedUpdate() override;
  // Hitch triggers coming into and going out of reach.
  void OnTriggerEnter(sk::Collider& other) override;
  void OnTriggerExit(sk::Collider& other) override;

  static void Reflect(sk::Reflector<CarController>& r);

 protected:
  // The parts of the physics step, in their order; dt is the step length.
  void UpdateEngine(float dt);
  void UpdateTransmission(float dt);
  void UpdateBrakes();
  void UpdateSteer(float dt);
  void UpdateSteerWheel();
  // Yaw-rate help in a drift, from the velocity angle, the yaw rate and the steering.
  void HelpAngularVelocity();
  // Sets the gear, raising OnChangeGearAction when it changes.
  void SetGear(int gear);
  // Whether the automatic box may change to `gear` now (GearboxConfig::ShiftHoldTime).
  bool AutomaticChangeAllowed(int gear) const;
  // The overall ratio of a gear (0 for a gear the box does not have).
  float GearRatio(int gear) const;

 private:
  // A hitch trigger the car touches.
  struct Reach {
    sk::Ref<sk::Collider> Connector;
    InterfaceRef<ITrailer> Trailer;
  };
  void SetupGearbox();
  void SetupSteering();
  // Forgets connectors that are gone; with none left nothing is in reach.
  void RefreshReach();

  InterfaceRef<ICarControl> carControl_;
  int _CurrentGear = 0;
  // The last change: its direction (+1 up, −1 down, 0 none yet) and whether it went into or out
  // of reverse.
  int lastChangeDirection_ = 0;
  bool lastChangeTouchedReverse_ = false;
  bool canConnectTrailer_ = false;
  InterfaceRef<ITrailer> connectedTrailer_;
  InterfaceRef<ITrailer> nearestTrailer_;
  std::vector<Reach> reach_;
};
