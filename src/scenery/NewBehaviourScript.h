#pragma once
// A placeholder component some scene objects carry; it does nothing.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class NewBehaviourScript : public sk::Component {
 public:
  static void Reflect(sk::Reflector<NewBehaviourScript>& r);
};
