#pragma once
// What every AI driver is tuned by: the speeds it aims for, how far ahead it looks, how hard it
// steers and how it gets out when stuck. Speeds in m/s (the unit of a vehicle's CurrentSpeed),
// times in seconds, angles in degrees.
#include "engine/scene/Reflect.h"

struct BaseAIConfig {
  // Highest and lowest speed the driver aims for.
  float MaxSpeed = 80.0f;
  float MinSpeed = 6.0f;
  // Gain from (angle to the target / the car's full-lock angle) to the steering input.
  float SetSteerAngleMultiplayer = 2.0f;
  // Distance (m) of the target point ahead of the progress point at standstill, and the extra
  // distance per m/s of speed. The pursuit driver reads these two as seconds of lead.
  float OffsetToTargetPoint = 5.0f;
  float SpeedFactorToTargetPoint = 0.5f;
  // The same for the farther turn-prediction point.
  float OffsetTurnPrediction = 11.0f;
  float SpeedFactorToTurnPrediction = 0.6f;
  // Angle (degrees) to the look-ahead point at which the speed wish drops to MinSpeed.
  float LookAngleSppedFactor = 30.0f;
  // How long the car must be stuck before it reverses, and how long it reverses.
  float ReverceWaitTime = 2.0f;
  float ReverceTime = 2.0f;
  // A car stuck again within this long after a reversal ended is reset instead.
  float BetweenReverceTimeForReset = 6.0f;

  static void Reflect(sk::Reflector<BaseAIConfig>& r) {
    r.Field("MaxSpeed", &BaseAIConfig::MaxSpeed);
    r.Field("MinSpeed", &BaseAIConfig::MinSpeed);
    r.Field("SetSteerAngleMultiplayer", &BaseAIConfig::SetSteerAngleMultiplayer);
    r.Field("OffsetToTargetPoint", &BaseAIConfig::OffsetToTargetPoint);
    r.Field("SpeedFactorToTargetPoint", &BaseAIConfig::SpeedFactorToTargetPoint);
    r.Field("OffsetTurnPrediction", &BaseAIConfig::OffsetTurnPrediction);
    r.Field("SpeedFactorToTurnPrediction", &BaseAIConfig::SpeedFactorToTurnPrediction);
    r.Field("LookAngleSppedFactor", &BaseAIConfig::LookAngleSppedFactor);
    r.Field("ReverceWaitTime", &BaseAIConfig::ReverceWaitTime);
    r.Field("ReverceTime", &BaseAIConfig::ReverceTime);
    r.Field("BetweenReverceTimeForReset", &BaseAIConfig::BetweenReverceTimeForReset);
  }
};
