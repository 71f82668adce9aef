#pragma once
// A screen-space quad of the user interface (panel, image, glyph), in pixels from the top
// left of the screen, y down. Quads draw in submission order over the 3D frame.
#include "engine/core/Types.h"

namespace sk {

class Texture;

struct UIQuad {
  Vec2 Min{0.0f};                        // top-left corner, pixels
  Vec2 Max{0.0f};                        // bottom-right corner, pixels
  Vec2 UvMin{0.0f};                      // texture coordinate at the bottom-left corner
  Vec2 UvMax{1.0f};                      // texture coordinate at the top-right corner
  Color QuadColor{1.0f};                 // multiplies the texture
  const Texture* QuadTexture = nullptr;  // none: plain colour
  float Rotation = 0.0f;                 // degrees clockwise on screen about the quad's centre
  Vec4 Clip{0.0f};                       // x, y, width, height in pixels outside which nothing shows; 0 size: none
};

}  // namespace sk
