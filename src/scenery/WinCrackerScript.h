#pragma once
// The fireworks of a win: every time a collider enters this object's trigger, each of the
// listed effect objects is switched on (those already on stay on).
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class WinCrackerScript : public sk::Component {
 public:
  std::vector<sk::Ref<sk::GameObject>> WinCrackerParticle;

  void OnTriggerEnter(sk::Collider& other) override;

  static void Reflect(sk::Reflector<WinCrackerScript>& r);
};
