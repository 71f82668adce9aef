#pragma once
// What the turn signals are doing: off, blinking on one side, or hazard lights (both sides).
#include <utility>

#include "engine/scene/Reflect.h"

enum class TurnsStates { Off = 0, Left = 1, Right = 2, Alarm = 3 };

template <>
struct sk::EnumNames<TurnsStates> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, TurnsStates> Names[] = {
      {"Off", TurnsStates::Off},
      {"Left", TurnsStates::Left},
      {"Right", TurnsStates::Right},
      {"Alarm", TurnsStates::Alarm},
  };
};
