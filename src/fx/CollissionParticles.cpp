/*
 * Tests an impact's layer and strength against one effect entry; the range leaves out its upper
 * bound, so of neighbours [0, 4) and [4, 10) a strength of 4 fits just the second.
 */
#include "fx/CollissionParticles.h"

#include "core/MaskExtentions.h"

bool CollissionParticles::Matches(int layer, float magnitude) const {
  return MaskExtentions::LayerInMask(CollisionLayer, layer) && MinMagnitudeCollision <= magnitude &&
         magnitude < MaxMagnitudeCollision;
}

void CollissionParticles::Reflect(sk::Reflector<CollissionParticles>& r) {
  r.Field("Particles", &CollissionParticles::Particles);
  r.Field("CollisionLayer", &CollissionParticles::CollisionLayer);
  r.Field("MinMagnitudeCollision", &CollissionParticles::MinMagnitudeCollision);
  r.Field("MaxMagnitudeCollision", &CollissionParticles::MaxMagnitudeCollision);
}
