#pragma once
// One authored choice of an impact or scraping sound: the clip heard when the other object's
// layer is in CollisionMask and the impact speed lies in [MinMagnitudeCollision,
// MaxMagnitudeCollision). The upper bound may be "inf" (any speed from the lower one up).
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/data/AssetRef.h"
#include "engine/scene/Reflect.h"

struct ColissionEvent {
  sk::AssetRef<sk::AudioClip> AudioClip;
  int CollisionMask = 0;
  float MinMagnitudeCollision = 0.0f;
  float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();

  // The layer is in the mask and the magnitude in the range.
  bool Matches(int layer, float magnitude) const;

  static void Reflect(sk::Reflector<ColissionEvent>& r);
};
