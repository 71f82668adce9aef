#pragma once
// The unit of the speeds shown to the player. Data files may name a value ("KM") or give its
// number.
#include <utility>

#include "engine/scene/Reflect.h"

enum class MeasurementSystem { KM = 0, Mile = 1 };

template <>
struct sk::EnumNames<MeasurementSystem> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, MeasurementSystem> Names[] = {
      {"KM", MeasurementSystem::KM},
      {"Mile", MeasurementSystem::Mile},
  };
};
