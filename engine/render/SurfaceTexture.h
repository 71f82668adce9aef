#pragma once
// Ground and wall textures made at load instead of read from files: an asset path
// "surface:NAME" names one (as a material writes it: "Texture": {"asset": "surface:grass"}).
// Every one tiles seamlessly and is the same, pixel for pixel, on every run.
//
//   grass     blades and clumps over a mottled green, 256², about 4 m of lawn
//   sand      fine grain with wind ripples, 256²
//   dirt      packed earth with pebbles and tyre-worn streaks, 256²
//   asphalt   dark aggregate with light and dark stones, 256²
//   road      asphalt across a whole 12 m carriageway (u runs kerb to kerb, v 20 m along): red
//             and white kerbs at both edges, a solid white edge line inside each and a dashed
//             centre line (4 m dashes, 6 m gaps), 256×512
//   concrete  mottled cement with a panel joint along each edge and a few stains, 256²
//   detail    near-white grain (about 0.9 on average) for surfaces coloured otherwise, such as
//             painted terrain, 256²
//
// Colours are the surface's own: give a textured material a white (or lightly tinted) colour.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace sk {

class SurfaceTexture {
 public:
  static constexpr std::string_view Prefix = "surface:";

  // True for a path of the form "surface:NAME" (any name).
  static bool IsSurfacePath(std::string_view path) { return path.substr(0, Prefix.size()) == Prefix; }
  // The texture of a name above, or nothing for a name there is none of.
  static std::optional<Texture> Make(std::string_view name);
  // The same texture, its pixels made only when something first reads them (a run that
  // draws nothing never does).
  static std::optional<Texture> MakeDeferred(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace sk
