#pragma once
// The settings of a car's engine: torque over engine speed with an optional turbo and boost,
// the engine's speed range and how quickly it follows the wheels, the rev limiter, backfires,
// and the engine speeds at which the automatic gearbox shifts.
#include "engine/core/AnimationCurve.h"
#include "engine/scene/Reflect.h"

struct EngineConfig {
  // Engine torque shared out by all drive wheels (the car divides it by their number).
  float MaxMotorTorque = 150.0f;
  // Torque factor over engine speed in thousands of rpm. The default is a broad-shouldered
  // petrol engine: strong from idle, flat from 3 500 to 5 500 rpm, falling off towards 7 000.
  sk::AnimationCurve MotorTorqueFromRpmCurve = DefaultTorqueCurve();
  // Upper and lower clamp of the target engine speed; the lower one is idle (rpm).
  float MaxRPM = 7000.0f;
  float MinRPM = 700.0f;
  // Rates (per second) at which the engine speed follows its target: Fast while the driver
  // is on the throttle and the engine is below its target, Slow otherwise.
  float RPMEngineToRPMWheelsFast = 15.0f;
  float RPMEngineToRPMWheelsSlow = 4.0f;
  // Rev limiter: at CutOffRPM the engine is cut for CutOffTime seconds and falls towards
  // TargetCutOffRPM.
  float CutOffRPM = 6800.0f;
  float TargetCutOffRPM = 6400.0f;
  float CutOffTime = 0.1f;
  // Turbo: spools up with engine speed under throttle and adds up to TurboAdditionalTorque of
  // extra torque share at full pressure.
  bool EnableTurbo = false;
  float TurboIncreaseSpeed = 3.0f;
  float TurboDecreaseSpeed = 10.0f;
  float TurboAdditionalTorque = 0.2f;
  // Boost: BoostAmount seconds of BoostAdditionalPower extra torque share, never refilled.
  bool EnableBoost = false;
  float BoostAmount = 2.0f;
  float BoostAdditionalPower = 1.0f;
  // Chance of a backfire at each up-shift and each cut of the rev limiter, 0 … 1.
  float ProbabilityBackfire = 0.2f;
  // The automatic gearbox shifts up above RPMToNextGear; it shifts down when the engine would
  // turn slower than RPMToNextGear − RPMToPrevGearDiff in the lower gear.
  float RPMToNextGear = 6500.0f;
  float RPMToPrevGearDiff = 500.0f;

  static sk::AnimationCurve DefaultTorqueCurve();
  static void Reflect(sk::Reflector<EngineConfig>& r);
};
