#pragma once
// Keeps its object facing a target (a sign or a spectator turning to follow the car): every
// frame its forward axis points at the target, with one of six world directions as the up hint.
#include <map>
#include <utility>

#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

class LookAtComponent : public sk::Component {
 public:
  enum class Direction { up = 0, down = 1, left = 2, right = 3, forward = 4, back = 5 };

  sk::Ref<sk::Transform> LookAtTransform;
  Direction UpWorld = Direction::up;
  // The world vector of each direction.
  std::map<Direction, sk::Vec3> Directions = {
      {Direction::up, {0.0f, 1.0f, 0.0f}},      {Direction::down, {0.0f, -1.0f, 0.0f}},
      {Direction::left, {-1.0f, 0.0f, 0.0f}},   {Direction::right, {1.0f, 0.0f, 0.0f}},
      {Direction::forward, {0.0f, 0.0f, 1.0f}}, {Direction::back, {0.0f, 0.0f, -1.0f}}};

  void Update() override;

  static void Reflect(sk::Reflector<LookAtComponent>& r);
};

template <>
struct sk::EnumNames<LookAtComponent::Direction> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, LookAtComponent::Direction> Names[] = {
      {"up", LookAtComponent::Direction::up},           {"down", LookAtComponent::Direction::down},
      {"left", LookAtComponent::Direction::left},       {"right", LookAtComponent::Direction::right},
      {"forward", LookAtComponent::Direction::forward}, {"back", LookAtComponent::Direction::back},
  };
};
