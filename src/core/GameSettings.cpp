/*
 * Converts metres per second into the player's unit of speed.
 */
#include "core/GameSettings.h"

#include "core/C.h"

SK_REGISTER_TYPE(GameSettings);

float GameSettings::SpeedInHour(float metresPerSecond) const {
  // 10 m/s gives 36 km/h, or about 22.4 for Mile.
  return metresPerSecond * (EnumMeasurementSystem == MeasurementSystem::Mile ? C::MPHMult : C::KPHMult);
}
