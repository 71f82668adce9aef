#pragma once
// A quit key for show-room and demo scenes: while Escape is held the game is asked to close.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class ExitDemo : public sk::Component {
 public:
  void Update() override;

  static void Reflect(sk::Reflector<ExitDemo>& r);
};
