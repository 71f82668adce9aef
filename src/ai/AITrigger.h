#pragma once
// Marks a trigger volume along an AI route: an AI car that drives into it may switch its boost
// on (with BoostProbability) until it leaves.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class AITrigger : public sk::Component {
 public:
  // Chance (0..1) that an AI driver entering the volume switches its boost on.
  float BoostProbability = 0.0f;

  // The volume is a boost volume at all.
  bool Boost() const { return BoostProbability > 0.0f; }

  static void Reflect(sk::Reflector<AITrigger>& r) { r.Field("BoostProbability", &AITrigger::BoostProbability); }
};
