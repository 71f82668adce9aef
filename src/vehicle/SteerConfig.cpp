/*
 * Supplies the default steering curves and binds the steering settings by name. Each default is a
 * short list of points joined by LinearCurve, so values between points are interpolated and the
 * end values hold beyond them. The curves have different inputs: speed, angle or yaw rate.
 */
#include "vehicle/SteerConfig.h"

#include "vehicle/LinearCurve.h"

SK_REGISTER_TYPE(SteerConfig);

// At 12 m/s the factor is 0.675, midway between 0.8 and 0.55; from 55 m/s on it stays at 0.24.
sk::AnimationCurve SteerConfig::DefaultSteerLimitCurve() {
  return LinearCurve::Through(
      {{0.0f, 1.0f}, {8.0f, 0.8f}, {16.0f, 0.55f}, {25.0f, 0.38f}, {35.0f, 0.3f}, {55.0f, 0.24f}});
}

// At a 20 degree difference this gives 155, which a limit factor of 0.8 turns into 124 degrees per
// second.
sk::AnimationCurve SteerConfig::DefaultSteerChangeSpeedToVelocity() {
  return LinearCurve::Through({{0.0f, 130.0f}, {40.0f, 180.0f}});
}

// Falls with the angle where the ToVelocity curve rises: at 20 degrees it gives 70 against 155, so
// steering away from the direction of travel is slower.
sk::AnimationCurve SteerConfig::DefaultSteerChangeSpeedFromVelocity() {
  return LinearCurve::Through({{0.0f, 90.0f}, {40.0f, 50.0f}});
}

// One curve holds two uses, split by the sign of the input. On the spot, a yaw rate of 1 rad/s
// reads 0.29 and sets 1.45, while 1.8 reads 0.354 and sets 1.77, so the rate stops growing there.
sk::AnimationCurve SteerConfig::DefaultHandBrakeAngularHelpCurve() {
  // Left of 0: the hand brake's push per step, strongest while the car hardly turns yet.
  // Right of 0: a fifth of the yaw rate of turning on the spot, which settles near 1.8 rad/s.
  return LinearCurve::Through({{-3.0f, 0.005f}, {0.0f, 0.03f}, {0.5f, 0.25f}, {3.0f, 0.45f}});
}

// Gives 0.5 at 12.5 degrees. The fall from 90 to 120 ends at the default MaxVelocityAngleForHelp,
// so the help reaches 0 before that limit cuts it off; changing one calls for checking the other.
sk::AnimationCurve SteerConfig::DefaultAngularHelperCurve() {
  return LinearCurve::Through({{0.0f, 0.0f}, {5.0f, 0.0f}, {20.0f, 1.0f}, {90.0f, 1.0f}, {120.0f, 0.0f}});
}

// Reaches 0 at 3 rad/s and stays there, so this help stops feeding a fast rotation.
sk::AnimationCurve SteerConfig::DefaultPositiveChangeIntensity() {
  return LinearCurve::Through({{0.0f, 0.02f}, {1.5f, 0.008f}, {3.0f, 0.0f}});
}

sk::AnimationCurve SteerConfig::DefaultOppositeChangeIntensity() {
  return LinearCurve::Through({{0.0f, 0.03f}, {3.0f, 0.05f}});
}

void SteerConfig::Reflect(sk::Reflector<SteerConfig>& r) {
  r.Field("MaxSteerAngle", &SteerConfig::MaxSteerAngle);
  r.Field("EnableSteerLimit", &SteerConfig::EnableSteerLimit);
  r.Field("SteerLimitCurve", &SteerConfig::SteerLimitCurve);
  r.Field("SteerChangeSpeedToVelocity", &SteerConfig::SteerChangeSpeedToVelocity);
  r.Field("SteerChangeSpeedFromVelocity", &SteerConfig::SteerChangeSpeedFromVelocity);
  r.Field("MaxVelocityAngleForHelp", &SteerConfig::MaxVelocityAngleForHelp);
  r.Field("MinSpeedForHelp", &SteerConfig::MinSpeedForHelp);
  r.Field("HelpDriftIntensity", &SteerConfig::HelpDriftIntensity);
  r.Field("HandBrakeAngularHelpCurve", &SteerConfig::HandBrakeAngularHelpCurve);
  r.Field("AngularHelperCurve", &SteerConfig::AngularHelperCurve);
  r.Field("PositiveChangeIntensity", &SteerConfig::PositiveChangeIntensity);
  r.Field("OppositeChangeIntensity", &SteerConfig::OppositeChangeIntensity);
  r.Field("PositiveChangeIntensityFast", &SteerConfig::PositiveChangeIntensityFast);
  r.Field("PositiveHelpFadeStartSpeed", &SteerConfig::PositiveHelpFadeStartSpeed);
  r.Field("PositiveHelpFadeEndSpeed", &SteerConfig::PositiveHelpFadeEndSpeed);
  r.Field("OppositeHelpFadeStartSpeed", &SteerConfig::OppositeHelpFadeStartSpeed, sk::Range(0, 200));
  r.Field("OppositeHelpFadeEndSpeed", &SteerConfig::OppositeHelpFadeEndSpeed, sk::Range(0, 200));
}
