#pragma once
// Camera-facing quads of one particle system for this frame, drawn unlit and blended after
// the opaque world.
#include <span>

#include "engine/core/Types.h"

namespace sk {

class Texture;

enum class BlendMode {
  Alpha,     // colour over what is behind by its alpha (smoke, dust)
  Additive,  // colour added to what is behind (sparks, glows)
};

struct ParticleQuad {
  Vec3 Position{0.0f};
  float Size = 1.0f;  // edge length in metres
  Color QuadColor{1.0f};
  float Rotation = 0.0f;  // degrees about the view direction
};

struct ParticleBatch {
  std::span<const ParticleQuad> Particles;  // copied at submission
  const Texture* QuadTexture = nullptr;     // none: a soft round dot
  BlendMode Blend = BlendMode::Alpha;
  int Layer = 0;
};

}  // namespace sk
