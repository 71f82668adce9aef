#pragma once
// A constant spinner: turns its object about one of its own axes at a steady rate, whatever
// the frame rate (a car turning on its display stand).
#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class Rotator : public sk::Component {
 public:
  enum class RotationDirection { animateRotationX = 0, animateRotationY = 1, animateRotationZ = 2 };

  RotationDirection directionRotation = RotationDirection::animateRotationY;
  // Degrees per second of game time.
  float rotationSpeed = 0.0f;

  void Update() override;

  static void Reflect(sk::Reflector<Rotator>& r);
};

template <>
struct sk::EnumNames<Rotator::RotationDirection> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, Rotator::RotationDirection> Names[] = {
      {"animateRotationX", Rotator::RotationDirection::animateRotationX},
      {"animateRotationY", Rotator::RotationDirection::animateRotationY},
      {"animateRotationZ", Rotator::RotationDirection::animateRotationZ},
  };
};
