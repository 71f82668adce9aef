#pragma once
// One authored choice of an impact effect: the particle system played at the contacts when
// the other object's layer is in CollisionLayer and the impact strength lies in
// [MinMagnitudeCollision, MaxMagnitudeCollision) ("inf" allowed as the upper bound).
#include <limits>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

struct CollissionParticles {
  sk::Ref<sk::ParticleSystem> Particles;
  int CollisionLayer = 0;
  float MinMagnitudeCollision = 0.0f;
  float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();

  bool Matches(int layer, float magnitude) const;

  static void Reflect(sk::Reflector<CollissionParticles>& r);
};
