#pragma once
// A text in a UI rectangle: laid out in lines (wrapped at the rectangle's width unless
// HorizontalOverflow says otherwise, '\n' breaks), aligned within the rectangle, drawn with
// the font's glyphs (DejaVu Sans unless a font asset is given) at FontSize canvas units.
#include <memory>
#include <string>
#include <utility>

#include "engine/data/AssetRef.h"
#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace sk {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };

template <>
struct EnumNames<TextAnchor> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, TextAnchor> Names[] = {
      {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
      {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
      {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
      {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
      {"LowerRight", TextAnchor::LowerRight}};
};
template <>
struct EnumNames<HorizontalWrapMode> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, HorizontalWrapMode> Names[] = {{"Wrap", HorizontalWrapMode::Wrap},
                                                                         {"Overflow", HorizontalWrapMode::Overflow}};
};

class Text : public Graphic {
 public:
  std::string Value;       // UTF-8; "Text" in the data
  float FontSize = 32.0f;  // canvas units (the em height)
  TextAnchor Alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode HorizontalOverflow = HorizontalWrapMode::Wrap;
  float LineSpacing = 1.0f;      // multiplier of the font's line height
  AssetRef<sk::Font> FontAsset;  // "Font" in the data; none: the default face

  const std::string& GetText() const { return Value; }
  void SetText(std::string text) { Value = std::move(text); }
  // The face drawn (never null).
  std::shared_ptr<sk::Font> UsedFont() const;
  // The lines as they are laid out at a width (canvas units; <= 0: no wrapping).
  std::vector<std::string> LayoutLines(float width) const;
  // Width and height of the laid-out text, canvas units.
  Vec2 PreferredSize(float width) const;

  void Populate(const UIPlacement& placement, std::vector<UIQuad>& out) const override;

  static void Reflect(Reflector<Text>& r);
};

}  // namespace sk
