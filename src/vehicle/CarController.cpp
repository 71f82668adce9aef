#include "vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include "core/ActionExtentions.h"
#include "core/MaskExtentions.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/VecMath.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

SK_REGISTER_TYPE(CarController);

namespace {

// A timer within this of zero has run out (a sum of float steps rarely lands on zero itself).
constexpr float TimerTolerance = 1e-5f;

// A pedal within 0 … 1; anything else a driver hands over (including not-a-number) counts as
// released or fully pressed.
float Pedal(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }

float SteeringInput(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f; }

// Counts a timer (or the boost reserve) down by dt, never below zero; a remainder within the
// tolerance is zero.
void CountDown(float& timer, float dt) {
  timer -= dt;
  if (timer <= TimerTolerance) timer = 0.0f;
}

}  // namespace

void CarController::Reflect(sk::Reflector<CarController>& r) {
  r.Base<VehicleController>();
  r.Field("TrailerConnectorMask", &CarController::TrailerConnectorMask);
  r.Field("TrailerConnectorPosition", &CarController::TrailerConnectorPosition);
  r.Field("SteerWheelMaxAngle", &CarController::SteerWheelMaxAngle);
  r.Field("SteerWheel", &CarController::SteerWheel);
  r.Field("Engine", &CarController::Engine);
  r.Field("EngineDamageableObject", &CarController::EngineDamageableObject);
  r.Field("Steer", &CarController::Steer);
  r.Field("Gearbox", &CarController::Gearbox);
}

// --- creation ------------------------------------------------------------------------------------

void CarController::Awake() {
  VehicleController::Awake();
  // AI drivers sit on the car; the player's input makes itself the driver when it binds.
  if (!CarControl())
    if (auto* control = GetComponent<ICarControl>()) SetCarControl(control);
  SetupGearbox();
  const size_t driveWheels = DriveWheels.size();
  if (driveWheels == 0) sk::Log::Error("[{0}] CarController without drive wheels", GetGameObject().Name);
  MaxMotorTorque = driveWheels > 0 ? Engine.MaxMotorTorque / static_cast<float>(driveWheels) : 0.0f;
  BoostAmount = Engine.BoostAmount;
  SetupSteering();
}

void CarController::SetupGearbox() {
  AllGearsRatio.clear();
  AllGearsRatio.reserve(Gearbox.GearsRatio.size() + 2);
  AllGearsRatio.push_back(-(Gearbox.ReversGearRatio * Gearbox.MainRatio));
  AllGearsRatio.push_back(0.0f);
  for (float ratio : Gearbox.GearsRatio) AllGearsRatio.push_back(ratio * Gearbox.MainRatio);
  if (Gearbox.GearsRatio.empty()) sk::Log::Error("[{0}] CarController without forward gears", GetGameObject().Name);
  DriveWheels.clear();
  for (const sk::Ref<Wheel>& wheel : Wheels)
    if (wheel && wheel->DriveWheel) DriveWheels.push_back(wheel);
}

void CarController::SetupSteering() {
  SteeringWheels.clear();
  WheelMaxSteerAngle = 0.0f;
  for (const sk::Ref<Wheel>& wheel : Wheels) {
    if (!wheel || !wheel->IsSteeringWheel()) continue;
    SteeringWheels.push_back(wheel);
    WheelMaxSteerAngle = std::max(WheelMaxSteerAngle, std::fabs(wheel->SteerPercent));
  }
  if (SteerWheel) SteerWheelStartXAngle = SteerWheel->LocalEulerAngles().x;
}

// --- readings ------------------------------------------------------------------------------------

float CarController::EngineHealth() const {
  return EngineDamageableObject ? EngineDamageableObject->HealthPercent() : 1.0f;
}

float CarController::CurrentMotorTorque() const {
  const float turbo = 1.0f + CurrentTurbo * Engine.TurboAdditionalTorque;
  const float boost = InBoost ? 1.0f + Engine.BoostAdditionalPower : 1.0f;
  return Engine.MotorTorqueFromRpmCurve.Evaluate(EngineRPM * 0.001f) * turbo * boost;
}

float CarController::HorizontalControl() const {
  const ICarControl* control = CarControl();
  return control && !BlockControl ? SteeringInput(control->Horizontal()) : 0.0f;
}

bool CarController::InHandBrake() const {
  const ICarControl* control = CarControl();
  return control && control->HandBrake() && !BlockControl;
}

float CarController::GearRatio(int gear) const {
  const int index = gear + 1;
  return index >= 0 && index < static_cast<int>(AllGearsRatio.size()) ? AllGearsRatio[static_cast<size_t>(index)]
                                                                      : 0.0f;
}

// --- gears and backfires -------------------------------------------------------------------------

void CarController::SetGear(int gear) {
  if (gear == _CurrentGear) return;
  lastChangeDirection_ = gear > _CurrentGear ? 1 : -1;
  lastChangeTouchedReverse_ = gear < 0 || _CurrentGear < 0;
  SinceGearChange = 0.0f;
  _CurrentGear = gear;
  ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

bool CarController::AutomaticChangeAllowed(int gear) const {
  if (gear == _CurrentGear || lastChangeDirection_ == 0) return true;
  if (SinceGearChange >= Gearbox.ShiftHoldTime) return true;
  const int direction = gear > _CurrentGear ? 1 : -1;
  return direction == lastChangeDirection_ && gear >= 0 && !lastChangeTouchedReverse_;
}

void CarController::NextGear() {
  if (InChangeGear()) return;
  if (_CurrentGear < HighestGear()) {
    SetGear(_CurrentGear + 1);
    ChangeGearTimer = Gearbox.ChangeUpGearTime;
    PlayBackfireWithProbability();
  }
}

void CarController::PrevGear() {
  if (InChangeGear()) return;
  if (_CurrentGear >= 0) {
    SetGear(_CurrentGear - 1);
    ChangeGearTimer = Gearbox.ChangeDownGearTime;
  }
}

void CarController::PlayBackfireWithProbability() { PlayBackfireWithProbability(Engine.ProbabilityBackfire); }

void CarController::PlayBackfireWithProbability(float probability) {
  // A draw is made every time, so the sequence of random numbers does not depend on the chance.
  const float draw = sk::Random::Global().Value();
  // A chance of 0 is never: the draw can be exactly 0.
  if (probability > 0.0f && probability >= draw) ActionExtentions::SafeInvoke(BackFireAction);
}

void CarController::ResetVehicle() {
  VehicleController::ResetVehicle();
  EngineRPM = MinRPM();
  SetGear(0);
}

// --- physics step --------------------------------------------------------------------------------

void CarController::FixedUpdate() {
  VehicleController::FixedUpdate();
  const float dt = sk::Engine::Clock().FixedDeltaTime();
  UpdateEngine(dt);
  UpdateTransmission(dt);
  UpdateBrakes();
  UpdateSteer(dt);
  UpdateSteerWheel();
}

void CarController::UpdateEngine(float dt) {
  // Pedals. With the automatic box in reverse the brake pedal is the throttle and the other
  // way round.
  const ICarControl* control = CarControl();
  if (!control || BlockControl) {
    CurrentAcceleration = 0.0f;
    CurrentBrake = 0.0f;
  } else if (Gearbox.AutomaticGearBox && _CurrentGear < 0) {
    CurrentAcceleration = Pedal(control->BrakeReverse());
    CurrentBrake = Pedal(control->Acceleration());
  } else {
    CurrentAcceleration = Pedal(control->Acceleration());
    CurrentBrake = Pedal(control->BrakeReverse());
  }
  CurrentAcceleration *= EngineHealth();

  // A rev-limiter cut under way drops the engine towards TargetCutOffRPM.
  if (InCutOff) {
    if (CutOffTimer > 0.0f) {
      CountDown(CutOffTimer, dt);
      EngineRPM = sk::Mathf::Lerp(EngineRPM, Engine.TargetCutOffRPM, Engine.RPMEngineToRPMWheelsFast * dt);
    }
    if (CutOffTimer <= 0.0f) {
      InCutOff = false;
      EngineRPM = Engine.TargetCutOffRPM;
    }
  }

  // Mean speed of the drive wheels that still work.
  float wheelRpm = 0.0f;
  int working = 0;
  for (const sk::Ref<Wheel>& wheel : DriveWheels)
    if (wheel && wheel->Enabled()) {
      wheelRpm += wheel->RPM();
      ++working;
    }
  wheelRpm = working > 0 ? wheelRpm / static_cast<float>(working) : MinRPM();

  EngineLoad = 0.0f;
  if (!InCutOff) {
    const float gear = static_cast<float>(_CurrentGear);
    // Coupled to the wheels when they turn the way the gear drives (or the hand brake holds
    // them); otherwise the engine revs freely with the throttle. With no working drive wheel
    // there is nothing to couple to: the engine revs freely, and idles without throttle.
    if (working > 0 && (wheelRpm * gear > 0.0f || InHandBrake()))
      TargetRPM = std::fabs(wheelRpm) * std::fabs(GearRatio(_CurrentGear));
    else
      TargetRPM = (EngineRPM + 1000.0f) * CurrentAcceleration;
    TargetRPM = sk::Mathf::Clamp(TargetRPM, Engine.MinRPM, Engine.MaxRPM);
    const float rate = std::fabs(CurrentAcceleration) > 0.1f && EngineRPM < TargetRPM ? Engine.RPMEngineToRPMWheelsFast
                                                                                      : Engine.RPMEngineToRPMWheelsSlow;
    EngineLoad = sk::Mathf::Clamp(TargetRPM - EngineRPM, -300.0f, 300.0f) / 300.0f * CurrentAcceleration;
    EngineRPM = sk::Mathf::Lerp(EngineRPM, TargetRPM, rate * dt);
  }

  // Rev limiter, tested in every step.
  if (EngineRPM >= Engine.CutOffRPM) {
    PlayBackfireWithProbability();
    InCutOff = true;
    CutOffTimer = Engine.CutOffTime;
  }

  if (Engine.EnableTurbo) {
    const float t = sk::Mathf::Clamp01(EngineRPM / Engine.CutOffRPM);
    const float target = InChangeGear() || CurrentAcceleration < 0.2f ? 0.0f : t;
    const float rate = target > CurrentTurbo ? t * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
    CurrentTurbo = sk::Mathf::Lerp(CurrentTurbo, target, rate * dt);
  }

  // The boost reserve is spent while the driver holds the boost; it never refills.
  if (Engine.EnableBoost && control && control->Boost() && BoostAmount > 0.0f) {
    InBoost = !BlockControl;
    if (!BlockControl) CountDown(BoostAmount, dt);
  } else {
    InBoost = false;
  }
}

void CarController::UpdateTransmission(float dt) {
  if (sk::Mathf::Approximately(CurrentAcceleration, 0.0f)) {
    for (const sk::Ref<Wheel>& wheel : DriveWheels)
      if (wheel) wheel->SetMotorTorque(0.0f);
  } else {
    const float ratio = GearRatio(_CurrentGear);
    const float torque = InChangeGear() ? 0.0f : CurrentAcceleration * CurrentMotorTorque() * MaxMotorTorque * ratio;
    // The wheel speed the engine drives at EngineRPM, and a margin of 400 engine rpm above it.
    const float matched = ratio != 0.0f ? EngineRPM / ratio : 0.0f;
    const float margin = ratio != 0.0f ? std::fabs(400.0f / ratio) : 0.0f;
    for (const sk::Ref<Wheel>& wheel : DriveWheels) {
      if (!wheel) continue;
      const float rpm = wheel->RPM();
      float wheelTorque = torque;
      // A wheel that spins faster than the engine would drive it is held back by the engine.
      if (matched != 0.0f && matched * rpm >= 0.0f) {
        const float f = std::fabs(rpm) / (margin + std::fabs(matched));
        if (f >= 1.0f) wheelTorque = torque * (1.0f - f);
      }
      wheel->SetMotorTorque(wheelTorque);
    }
  }

  if (ChangeGearTimer > 0.0f) CountDown(ChangeGearTimer, dt);
  SinceGearChange += dt;
  if (ChangeGearTimer > 0.0f || !Gearbox.AutomaticGearBox) return;

  // Automatic gearbox.
  bool slipping = false;
  bool grounded = false;
  float rpmSum = 0.0f;
  for (const sk::Ref<Wheel>& wheel : DriveWheels) {
    if (!wheel) continue;
    slipping = slipping || wheel->CurrentForwardSlip > Gearbox.MaxForwardSlipToBlockChangeGear;
    grounded = grounded || wheel->IsGrounded();
    rpmSum += wheel->RPM();
  }
  const float rollSign = rpmSum >= 0.0f ? 1.0f : -1.0f;

  // Up and down through the forward gears; neither while a drive wheel spins or slides, and
  // neither back the other way within the hold time.
  if (grounded && !slipping && EngineRPM > Engine.RPMToNextGear && _CurrentGear >= 0 && _CurrentGear < HighestGear()) {
    if (AutomaticChangeAllowed(_CurrentGear + 1)) NextGear();
  } else if (_CurrentGear >= 1 && (_CurrentGear > 1 || EngineRPM + 10.0f <= Engine.MinRPM)) {
    // The engine speed a gear lower; below the up-shift speed (with a margin) it is worth it.
    const float ratio = GearRatio(_CurrentGear);
    const float lower = ratio != 0.0f ? EngineRPM / ratio * GearRatio(_CurrentGear - 1) : 0.0f;
    if (Engine.RPMToNextGear > lower + Engine.RPMToPrevGearDiff && !slipping &&
        AutomaticChangeAllowed(_CurrentGear - 1))
      PrevGear();
  }

  // Neutral, reverse and first gear follow the pedals. In neutral only the pedals engage a
  // gear (choosing neutral again in the same step would undo the reverse the brake asks for).
  const int gear = _CurrentGear;
  if (gear == 0) {
    if (CurrentBrake > 0.0f) {
      if (AutomaticChangeAllowed(-1)) SetGear(-1);
    } else if (CurrentAcceleration > 0.0f && HighestGear() >= 1 && AutomaticChangeAllowed(1)) {
      SetGear(1);
    }
  } else if (sk::Mathf::Approximately(CurrentAcceleration, 0.0f) &&
             ((gear < 0 && rollSign > 0.0f) || VehicleDirection() == 0) && AutomaticChangeAllowed(0)) {
    SetGear(0);
  }
}

void CarController::UpdateBrakes() {
  if (InHandBrake()) {
    // The hand brake overrides the pedal: its wheels hold, every other wheel is released.
    for (const sk::Ref<Wheel>& wheel : Wheels)
      if (wheel) wheel->SetHandBrake(true);
  } else if (CurrentAcceleration > 0.0f && CurrentBrake > 0.0f) {
    // Both pedals: the driven wheels may spin against the others held.
    for (const sk::Ref<Wheel>& wheel : Wheels)
      if (wheel) wheel->SetBrakeTorque(wheel->DriveWheel ? 0.0f : CurrentBrake);
  } else {
    for (const sk::Ref<Wheel>& wheel : Wheels)
      if (wheel) wheel->SetBrakeTorque(CurrentBrake);
  }
}

void CarController::UpdateSteer(float dt) {
  const float velocityAngle = VelocityAngle();
  const float speed = CurrentSpeed();
  const float maxAngle = Steer.MaxSteerAngle;
  float counterSteer = 0.0f;
  bool drift = false;

  const float absAngle = std::fabs(velocityAngle);
  if (absAngle > 0.001f && absAngle < Steer.MaxVelocityAngleForHelp && speed > Steer.MinSpeedForHelp &&
      _CurrentGear >= 1) {
    bool touching = false;
    for (const sk::Ref<Wheel>& wheel : SteeringWheels) touching = touching || (wheel && wheel->IsGrounded());
    if (touching) HelpAngularVelocity();
    counterSteer = sk::Mathf::Clamp(velocityAngle * Steer.HelpDriftIntensity, -maxAngle, maxAngle);
    drift = true;
  } else if (speed < Steer.MinSpeedForHelp && CurrentAcceleration > 0.0f && CurrentBrake > 0.0f) {
    // Both pedals near standstill: the car turns on the spot.
    if (sk::Rigidbody* body = RB()) {
      sk::Vec3 angular = body->AngularVelocity();
      angular.y = Steer.HandBrakeAngularHelpCurve.Evaluate(std::fabs(angular.y)) * HorizontalControl() * 5.0f;
      body->SetAngularVelocity(angular);
    }
  }

  float input = HorizontalControl() * maxAngle;
  const float limit = Steer.SteerLimitCurve.Evaluate(speed);
  if (Steer.EnableSteerLimit && VehicleDirection() > 0) input *= limit;
  const float target = sk::Mathf::Clamp(counterSteer + input, -maxAngle, maxAngle);

  // In a drift the wheels turn quickly back towards the direction of travel and slowly away.
  const bool towardsVelocity = (PrevSteerAngle > CurrentSteerAngle && CurrentSteerAngle > velocityAngle) ||
                               (PrevSteerAngle < CurrentSteerAngle && CurrentSteerAngle < velocityAngle);
  const sk::AnimationCurve& rateCurve =
      !drift || towardsVelocity ? Steer.SteerChangeSpeedToVelocity : Steer.SteerChangeSpeedFromVelocity;
  const float rate = rateCurve.Evaluate(std::fabs(velocityAngle - CurrentSteerAngle));

  PrevSteerAngle = CurrentSteerAngle;
  CurrentSteerAngle = sk::Mathf::MoveTowards(CurrentSteerAngle, target, limit * rate * dt);
  for (const sk::Ref<Wheel>& wheel : SteeringWheels)
    if (wheel) wheel->SetSteerAngle(CurrentSteerAngle);
}

void CarController::HelpAngularVelocity() {
  sk::Rigidbody* body = RB();
  if (!body) return;
  sk::Vec3 angular = body->AngularVelocity();
  const float yaw = angular.y;
  const float steer = HorizontalControl();
  const float help = Steer.AngularHelperCurve.Evaluate(std::fabs(VelocityAngle()));
  const bool positive = steer * yaw >= 0.0f;
  const sk::AnimationCurve& intensity = positive ? Steer.PositiveChangeIntensity : Steer.OppositeChangeIntensity;
  float amount = intensity.Evaluate(std::fabs(yaw));
  // At speed the Positive help blends into its fast curve (SteerConfig).
  const float fadeStart = Steer.PositiveHelpFadeStartSpeed, fadeEnd = Steer.PositiveHelpFadeEndSpeed;
  if (positive && fadeEnd > fadeStart) {
    const float fade = sk::Mathf::Clamp01((CurrentSpeed() - fadeStart) / (fadeEnd - fadeStart));
    amount = sk::Mathf::Lerp(amount, Steer.PositiveChangeIntensityFast.Evaluate(std::fabs(yaw)), fade);
  }
  // Below drifting speed the Opposite help fades out (SteerConfig).
  const float oppositeStart = Steer.OppositeHelpFadeStartSpeed, oppositeEnd = Steer.OppositeHelpFadeEndSpeed;
  if (!positive && oppositeEnd > oppositeStart)
    amount *= sk::Mathf::Clamp01((CurrentSpeed() - oppositeStart) / (oppositeEnd - oppositeStart));
  float helped = yaw + help * steer * amount;
  if (InHandBrake())
    helped += Steer.HandBrakeAngularHelpCurve.Evaluate(-std::fabs(helped)) * steer *
              sk::Mathf::Clamp01(CurrentSpeed() / 30.0f);
  angular.y = helped;
  body->SetAngularVelocity(angular);
}

void CarController::UpdateSteerWheel() {
  if (!SteerWheel) return;
  const float share = Steer.MaxSteerAngle != 0.0f ? CurrentSteerAngle / Steer.MaxSteerAngle : 0.0f;
  const sk::Quat tilt = sk::VecMath::AngleAxis(SteerWheelStartXAngle, sk::VecMath::Right);
  const sk::Quat turn = sk::VecMath::AngleAxis(share * SteerWheelMaxAngle, sk::VecMath::Back);
  SteerWheel->SetLocalRotation(tilt * turn);
}

// --- trailer hitch -------------------------------------------------------------------------------

void CarController::OnTriggerEnter(sk::Collider& other) {
  if (!MaskExtentions::LayerInMask(TrailerConnectorMask, other.GetGameObject().Layer())) return;
  sk::Rigidbody* body = other.AttachedRigidbody();
  // Only a hitch on another body counts; the car's own colliders are never in reach.
  if (!body || body == RB()) return;
  ITrailer* trailer = body->GetGameObject().GetComponent<ITrailer>();
  reach_.push_back({&other, trailer});
  canConnectTrailer_ = true;
  nearestTrailer_ = trailer;
}

void CarController::OnTriggerExit(sk::Collider& other) {
  // Leaving a connector only matters while nothing is hitched.
  auto touched = std::find_if(reach_.begin(), reach_.end(), [&](const Reach& r) { return r.Connector == &other; });
  if (touched != reach_.end()) reach_.erase(touched);
  if (connectedTrailer_ || !MaskExtentions::LayerInMask(TrailerConnectorMask, other.GetGameObject().Layer())) return;
  RefreshReach();
  if (reach_.empty()) return;
  // Another connector is still touched: that one is in reach now.
  nearestTrailer_ = reach_.back().Trailer;
}

void CarController::RefreshReach() {
  std::erase_if(reach_, [](const Reach& r) { return !r.Connector; });
  if (!reach_.empty()) return;
  canConnectTrailer_ = false;
  nearestTrailer_.Reset();
}

void CarController::TryConnectDisconnectTrailer() {
  if (!connectedTrailer_ && !nearestTrailer_) return;
  if (ITrailer* trailer = connectedTrailer_.Get()) {
    // Emptied first, so a trailer that calls back while releasing finds nothing hitched.
    connectedTrailer_.Reset();
    trailer->ConnectVehicle(nullptr);
    // A trailer that left the hitch trigger while towed is out of reach once released.
    RefreshReach();
  } else {
    connectedTrailer_ = nearestTrailer_;
    nearestTrailer_->ConnectVehicle(this);
  }
  ActionExtentions::SafeInvoke(OnConnectTrailer);
}
