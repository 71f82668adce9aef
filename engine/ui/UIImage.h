#pragma once
// A picture or a plain coloured panel in a UI rectangle ("UIImage" in the data; the name
// Image is the render module's pixel buffer). With a fill method only part of it shows, as
// gauges do:
//   Horizontal  from the left (FillOrigin 0) or right (1) edge, FillAmount of the width;
//   Vertical    from the bottom (0) or top (1) edge;
//   Radial360   a sector about the centre starting at the bottom (0), right (1), top (2) or
//               left (3), sweeping FillAmount × 360° clockwise (or counter-clockwise).
// Angles of the sector are measured in the rectangle's own proportions, so each quarter of
// the rectangle is a quarter of the turn whatever its aspect. A radial fill of a Ring shape is
// an arc, as gauges draw them; turn the element to start the arc elsewhere than at an edge.
//
// An image without a Sprite draws a Shape in its colour, with soft (anti-aliased) edges:
//   Rectangle         the whole rectangle;
//   Ellipse           the ellipse inscribed in the rectangle (a disc in a square);
//   Ring              that ellipse's outline, RingThickness of the radius wide;
//   RoundedRectangle  the rectangle with its corners rounded by CornerRadius canvas units
//                     (at most half the shorter side), the corners staying round whatever
//                     the rectangle's size.
// Fills cut every shape the same way. With a Sprite the picture is drawn and Shape is unused.
#include <memory>
#include <utility>

#include "engine/data/AssetRef.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace sk {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class ImageShape { Rectangle, Ellipse, Ring, RoundedRectangle };

template <>
struct EnumNames<FillMethod> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, FillMethod> Names[] = {{"None", FillMethod::None},
                                                                 {"Horizontal", FillMethod::Horizontal},
                                                                 {"Vertical", FillMethod::Vertical},
                                                                 {"Radial360", FillMethod::Radial360}};
};
template <>
struct EnumNames<ImageShape> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, ImageShape> Names[] = {{"Rectangle", ImageShape::Rectangle},
                                                                 {"Ellipse", ImageShape::Ellipse},
                                                                 {"Ring", ImageShape::Ring},
                                                                 {"RoundedRectangle", ImageShape::RoundedRectangle}};
};

class UIImage : public Graphic {
 public:
  AssetRef<Texture> Sprite;  // none: plain colour
  sk::FillMethod FillMethod = sk::FillMethod::None;
  float FillAmount = 1.0f;                   // 0..1
  int FillOrigin = 0;                        // see above
  bool FillClockwise = true;                 // Radial360
  ImageShape Shape = ImageShape::Rectangle;  // images without a Sprite
  float RingThickness = 0.2f;                // Ring: width of the outline as a share of the radius, 0..1
  float CornerRadius = 8.0f;                 // RoundedRectangle: canvas units

  void Populate(const UIPlacement& placement, std::vector<UIQuad>& out) const override;

  // The coverage mask a shape is drawn with: a square white texture whose alpha is the shape
  // inscribed in it (the ellipse, or the ring of the given thickness). Shared by every image
  // of the same shape; null for the shapes drawn without one (Rectangle).
  static std::shared_ptr<Texture> ShapeMask(ImageShape shape, float ringThickness);

  static void Reflect(Reflector<UIImage>& r);

 private:
  void PopulateRadial(const UIPlacement& placement, float amount, std::vector<UIQuad>& out) const;
  // Appends the part `piece` (in the element's units, inside its rectangle) of the image,
  // textured as that part of the whole.
  void AddPiece(const UIPlacement& placement, Vec4 piece, std::vector<UIQuad>& out) const;
};

}  // namespace sk
