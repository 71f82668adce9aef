#pragma once
// Drives its object straight ahead along its own forward axis at 15 m/s (traffic that passes
// by in the background and never turns).
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class Move_Car : public sk::Component {
 public:
  static constexpr float MetresPerSecond = 15.0f;

  void Update() override;

  static void Reflect(sk::Reflector<Move_Car>& r);
};
