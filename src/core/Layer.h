#pragma once
// A layer number chosen by the author ({"value": 9}); reads as that int.
#include "engine/scene/Reflect.h"

struct Layer {
  int value = 0;

  operator int() const { return value; }

  static void Reflect(sk::Reflector<Layer>& r) { r.Field("value", &Layer::value); }
};
