#pragma once
// Three layer masks kept for authors. The game reads none of them: the masks that matter are
// fields of the components that use them.
#include "engine/data/DataAsset.h"
#include "engine/scene/Reflect.h"

class LayerSettings : public sk::DataAsset {
 public:
  int ResetCarTrigger = 0;
  int RoadMask = 0;
  int VehicleMask = 0;

  static void Reflect(sk::Reflector<LayerSettings>& r) {
    r.Base<sk::DataAsset>();
    r.Field("ResetCarTrigger", &LayerSettings::ResetCarTrigger);
    r.Field("RoadMask", &LayerSettings::RoadMask);
    r.Field("VehicleMask", &LayerSettings::VehicleMask);
  }
};
