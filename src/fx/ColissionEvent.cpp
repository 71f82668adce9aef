/*
 * Decides whether an impact suits a sound entry by layer mask and half-open speed range, so
 * entries for [5, 15) and [15, inf) never both claim a speed of 15.
 */
#include "fx/ColissionEvent.h"

#include "core/MaskExtentions.h"

bool ColissionEvent::Matches(int layer, float magnitude) const {
  return MaskExtentions::LayerInMask(CollisionMask, layer) && MinMagnitudeCollision <= magnitude &&
         magnitude < MaxMagnitudeCollision;
}

void ColissionEvent::Reflect(sk::Reflector<ColissionEvent>& r) {
  r.Field("AudioClip", &ColissionEvent::AudioClip);
  r.Field("CollisionMask", &ColissionEvent::CollisionMask);
  r.Field("MinMagnitudeCollision", &ColissionEvent::MinMagnitudeCollision);
  r.Field("MaxMagnitudeCollision", &ColissionEvent::MaxMagnitudeCollision);
}
