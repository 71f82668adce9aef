#include "vehicle/BikeConfig.h"

SK_REGISTER_TYPE(BikeConfig);

sk::AnimationCurve BikeConfig::DefaultSpeedRollAngle() {
  // About atan(0.03 × x), the lean that balances a turn when the steering limit falls as 1 / speed
  // (the sideways pull then grows with speed × steering share): 31 degrees at 20 m/s with full
  // steering, at most 45.
  return sk::AnimationCurve({{-40.0f, 45.0f, 0.0f, 0.0f},
                             {-20.0f, 31.0f, -1.26f, -1.26f},
                             {0.0f, 0.0f, -1.72f, -1.72f},
                             {20.0f, -31.0f, -1.26f, -1.26f},
                             {40.0f, -45.0f, 0.0f, 0.0f}});
}

sk::AnimationCurve BikeConfig::DefaultRollAngualrLimit() {
  // Slow near the target (no jitter round it), up to 3 rad/s far off it.
  return sk::AnimationCurve({{0.0f, 0.0f, 0.1f, 0.1f}, {10.0f, 1.0f, 0.1f, 0.1f}, {30.0f, 3.0f, 0.1f, 0.0f}});
}

void BikeConfig::Reflect(sk::Reflector<BikeConfig>& r) {
  r.Field("SpeedRollAngle", &BikeConfig::SpeedRollAngle);
  r.Field("RollAngualrLimit", &BikeConfig::RollAngualrLimit);
  r.Field("MaxHeightDiffWheelsForChangeCom", &BikeConfig::MaxHeightDiffWheelsForChangeCom);
  r.Field("MaxPitchAngularInAir", &BikeConfig::MaxPitchAngularInAir);
  r.Field("MaxYawAngularInAir", &BikeConfig::MaxYawAngularInAir);
  r.Field("MaxReverseSpeedForCrash", &BikeConfig::MaxReverseSpeedForCrash);
  r.Field("MaxSqrGForceForCrash", &BikeConfig::MaxSqrGForceForCrash);
  r.Field("TargetReverseSpeed", &BikeConfig::TargetReverseSpeed);
}
