#pragma once
// A picture or a plain coloured panel in a UI rectangle ("UIImage" in the data; the name
// Image is the render module's pixel buffer). With a fill method only part of it shows, as
// gauges do:
//   Horizontal  from the left (FillOrigin 0) or right (1) edge, FillAmount of the width;
//   Vertical    from the bottom (0) or top (1) edge;
//   Radial360   a sector about the centre starting at the bottom (0), right (1), top (2) or
//               left (3), sweeping FillAmount × 360° clockwise (or counter-clockwise).
// Angles of the sector are measured in the rectangle's own proportions, so each quarter of
// the rectangle is a quarter of the turn whatever its aspect.
#include "engine/data/AssetRef.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <utility>

namespace sk {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<FillMethod> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, FillMethod> Names[] = {{"None", FillMethod::None},
                                                                 {"Horizontal", FillMethod::Horizontal},
                                                                 {"Vertical", FillMethod::Vertical},
                                                                 {"Radial360", FillMethod::Radial360}};
};

class UIImage : public Graphic {
 public:
  AssetRef<Texture> Sprite;  // none: plain colour
  sk::FillMethod FillMethod = sk::FillMethod::None;
  float FillAmount = 1.0f;   // 0..1
  int FillOrigin = 0;        // see above
  bool FillClockwise = true; // Radial360

  void Populate(const UIPlacement& placement, std::vector<UIQuad>& out) const override;

  static void Reflect(Reflector<UIImage>& r);

 private:
  void PopulateRadial(const UIPlacement& placement, float amount, std::vector<UIQuad>& out) const;
};

}  // namespace sk
