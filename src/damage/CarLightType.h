#pragma once
// The five groups a car's lights are sorted into. Data files may name a value ("Brake") or
// give its number.
#include <utility>

#include "engine/scene/Reflect.h"

enum class CarLightType { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };

template <>
struct sk::EnumNames<CarLightType> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, CarLightType> Names[] = {
      {"Main", CarLightType::Main},           {"Brake", CarLightType::Brake},     {"TurnLeft", CarLightType::TurnLeft},
      {"TurnRight", CarLightType::TurnRight}, {"Reverse", CarLightType::Reverse},
  };
};
