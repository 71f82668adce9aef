#pragma once
// Hands the car's engine health share (0..1) to the crash check every frame
// (HealthScript::HealthDamage_var). A stand-in for the car's visual effects, which publish the
// share themselves once they sit on the car; the level scenes' cars carry this until then.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class EngineHealthShare : public sk::Component {
 public:
  void Update() override;

  static void Reflect(sk::Reflector<EngineHealthShare>&) {}
};
