#pragma once
// The settings of a car's gearbox: its ratios, how long a shift takes, and whether it shifts
// by itself.
#include <vector>

#include "engine/scene/Reflect.h"

struct GearboxConfig {
  // Duration of an up-shift and of a down-shift (s); no drive torque meanwhile.
  float ChangeUpGearTime = 0.3f;
  float ChangeDownGearTime = 0.2f;
  // The gearbox shifts itself, and picks neutral and reverse from the pedals.
  bool AutomaticGearBox = true;
  // No automatic shift while a drive wheel's smoothed forward slip is above this: the engine
  // speed of a spinning wheel says nothing of the gear the car wants.
  float MaxForwardSlipToBlockChangeGear = 0.5f;
  // The automatic box's patience (s): after a change it makes no change the other way for this
  // long, and it makes no change into reverse, nor any change after one into or out of reverse,
  // until this long after the last change. So it neither hunts between two gears over a bump or
  // a patch of grass, nor slips into reverse the moment the car stands with the brake held.
  float ShiftHoldTime = 0.5f;
  // Forward gear ratios, first gear first; the final drive; the reverse ratio (positive).
  // The defaults are a five-speed box of an ordinary car.
  std::vector<float> GearsRatio{3.5f, 2.1f, 1.45f, 1.1f, 0.9f};
  float MainRatio = 3.9f;
  float ReversGearRatio = 3.3f;

  static void Reflect(sk::Reflector<GearboxConfig>& r);
};
