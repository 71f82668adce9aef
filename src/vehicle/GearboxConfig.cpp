#include "vehicle/GearboxConfig.h"

SK_REGISTER_TYPE(GearboxConfig);

void GearboxConfig::Reflect(sk::Reflector<GearboxConfig>& r) {
  r.Field("ChangeUpGearTime", &GearboxConfig::ChangeUpGearTime);
  r.Field("ChangeDownGearTime", &GearboxConfig::ChangeDownGearTime);
  r.Field("AutomaticGearBox", &GearboxConfig::AutomaticGearBox);
  r.Field("MaxForwardSlipToBlockChangeGear", &GearboxConfig::MaxForwardSlipToBlockChangeGear);
  r.Field("ShiftHoldTime", &GearboxConfig::ShiftHoldTime);
  r.Field("GearsRatio", &GearboxConfig::GearsRatio);
  r.Field("MainRatio", &GearboxConfig::MainRatio);
  r.Field("ReversGearRatio", &GearboxConfig::ReversGearRatio);
}
