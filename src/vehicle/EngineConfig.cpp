/*
 * Supplies the default torque curve and binds the engine settings to the names they are registered
 * under. A new EngineConfig takes its curve from DefaultTorqueCurve, and Reflect lists the fields,
 * some with a permitted range.
 */
#include "vehicle/EngineConfig.h"

#include "vehicle/LinearCurve.h"

SK_REGISTER_TYPE(EngineConfig);

// Key times are thousands of rpm, so a caller must divide the engine speed by 1000 before reading
// the curve. At 3 000 rpm it gives 0.925, halfway between 0.88 and 0.97; above 7 000 it stays at
// 0.75.
sk::AnimationCurve EngineConfig::DefaultTorqueCurve() {
  return LinearCurve::Through({{0.0f, 0.55f},
                               {1.0f, 0.7f},
                               {2.5f, 0.88f},
                               {3.5f, 0.97f},
                               {4.5f, 1.0f},
                               {5.5f, 0.96f},
                               {6.5f, 0.84f},
                               {7.0f, 0.75f}});
}

void EngineConfig::Reflect(sk::Reflector<EngineConfig>& r) {
  r.Field("MaxMotorTorque", &EngineConfig::MaxMotorTorque);
  r.Field("MotorTorqueFromRpmCurve", &EngineConfig::MotorTorqueFromRpmCurve);
  // Zero is excluded here, while MinRPM below may be 0.
  r.Field("MaxRPM", &EngineConfig::MaxRPM, sk::Positive().UpTo(1e5));
  r.Field("MinRPM", &EngineConfig::MinRPM, sk::Range(0, 1e5));
  r.Field("RPMEngineToRPMWheelsFast", &EngineConfig::RPMEngineToRPMWheelsFast);
  r.Field("RPMEngineToRPMWheelsSlow", &EngineConfig::RPMEngineToRPMWheelsSlow);
  r.Field("CutOffRPM", &EngineConfig::CutOffRPM);
  r.Field("TargetCutOffRPM", &EngineConfig::TargetCutOffRPM);
  r.Field("CutOffTime", &EngineConfig::CutOffTime, sk::Range(0, 60));
  r.Field("EnableTurbo", &EngineConfig::EnableTurbo);
  r.Field("TurboIncreaseSpeed", &EngineConfig::TurboIncreaseSpeed);
  r.Field("TurboDecreaseSpeed", &EngineConfig::TurboDecreaseSpeed);
  r.Field("TurboAdditionalTorque", &EngineConfig::TurboAdditionalTorque);
  r.Field("EnableBoost", &EngineConfig::EnableBoost);
  r.Field("BoostAmount", &EngineConfig::BoostAmount);
  r.Field("BoostAdditionalPower", &EngineConfig::BoostAdditionalPower);
  r.Field("ProbabilityBackfire", &EngineConfig::ProbabilityBackfire);
  r.Field("RPMToNextGear", &EngineConfig::RPMToNextGear);
  r.Field("RPMToPrevGearDiff", &EngineConfig::RPMToPrevGearDiff);
}
