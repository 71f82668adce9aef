#pragma once
// How a surface looks: colour, texture, glow, shininess and whether it is see-through.
// Materials are plain values: a renderer that needs its own copy (a light that swaps its
// glass) copies one; textures are shared.
#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "engine/render/Texture.h"

namespace sk {

enum class AlphaMode {
  Opaque,  // writes depth, drawn first, sorted for state changes
  Blend,   // alpha-blended over what is behind, drawn back to front after the opaque ones
};

// Where a surface's texture coordinates come from.
enum class UvMapping {
  Mesh,    // the mesh's own
  Object,  // the mesh's positions in metres, projected along its most upright axis: the top of a
           // box reads (x, z), its sides (z, y) or (x, y); a road box's texture runs along it
  World,   // the same from world positions: neighbouring objects (ground tiles, terrain) line up
};

class Material {
 public:
  std::string Name = "Material";
  Color BaseColor{1.0f};                       // multiplied with the texture; alpha used by Blend
  std::shared_ptr<const Texture> MainTexture;  // none: white
  Vec2 TextureScale{1.0f};                     // uv × scale + offset
  UvMapping Mapping = UvMapping::Mesh;
  Vec2 TextureOffset{0.0f};
  Color EmissionColor{0.0f, 0.0f, 0.0f, 1.0f};  // added after lighting, unaffected by fog distance
  float Metallic = 0.0f;                        // 0 plastic-like, 1 metal (tints the highlight)
  float Roughness = 0.5f;                       // 0 mirror-sharp highlight, 1 none
  AlphaMode Alpha = AlphaMode::Opaque;
  bool DoubleSided = false;  // draw back faces too (foliage cards, glass)
  bool Lit = true;           // false: colour × texture + emission, no lights or shadows

  bool IsTransparent() const { return Alpha == AlphaMode::Blend; }

  // The loud magenta stand-in drawn where a material or texture could not be loaded.
  static Material MissingPlaceholder(const std::string& missingName = "");
};

}  // namespace sk
