/*
 * Registers the gearbox settings and binds them by name, with shift and hold times limited to 0 to
 * 60 seconds and ratios to positive values up to 100.
 */
#include "vehicle/GearboxConfig.h"

SK_REGISTER_TYPE(GearboxConfig);

void GearboxConfig::Reflect(sk::Reflector<GearboxConfig>& r) {
  r.Field("ChangeUpGearTime", &GearboxConfig::ChangeUpGearTime, sk::Range(0, 60));
  r.Field("ChangeDownGearTime", &GearboxConfig::ChangeDownGearTime, sk::Range(0, 60));
  r.Field("AutomaticGearBox", &GearboxConfig::AutomaticGearBox);
  r.Field("MaxForwardSlipToBlockChangeGear", &GearboxConfig::MaxForwardSlipToBlockChangeGear);
  r.Field("ShiftHoldTime", &GearboxConfig::ShiftHoldTime, sk::Range(0, 60));
  r.Field("GearsRatio", &GearboxConfig::GearsRatio, sk::Positive().UpTo(100));
  r.Field("MainRatio", &GearboxConfig::MainRatio, sk::Positive().UpTo(100));
  // Positive like the forward ratios, so the sign cannot tell reverse from forward.
  r.Field("ReversGearRatio", &GearboxConfig::ReversGearRatio, sk::Positive().UpTo(100));
}
