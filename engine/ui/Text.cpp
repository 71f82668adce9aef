/*
 * Breaks a string into lines and turns them into glyph quads aligned in the element's rectangle.
 * LayoutLines does the breaking for both PreferredSize and Populate, so measured and drawn text
 * agree when given the same width. Populate then places the block by row, each line by column, and
 * each glyph through the placement.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/render/RenderAssets.h"

namespace sk {

SK_REGISTER_TYPE(Text);

void Text::Reflect(Reflector<Text>& r) {
  r.Base<Graphic>();
  r.Field("Text", &Text::Value);
  r.Field("FontSize", &Text::FontSize, sk::Range(1, 1000));
  r.Field("Alignment", &Text::Alignment);
  r.Field("HorizontalOverflow", &Text::HorizontalOverflow);
  r.Field("LineSpacing", &Text::LineSpacing, sk::Range(0, 100));
  r.Field("Font", &Text::FontAsset);
}

std::shared_ptr<sk::Font> Text::UsedFont() const {
  return FontAsset.Asset ? FontAsset.Asset : RenderAssets::DefaultFont();
}

std::vector<std::string> Text::LayoutLines(float width) const {
  std::vector<std::string> lines;
  const sk::Font& font = *UsedFont();
  bool wrap = HorizontalOverflow == HorizontalWrapMode::Wrap && width > 0.0f;
  size_t start = 0;
  // The test includes start == size, so "a\n" gives "a" and an empty line, and an empty string
  // gives one empty line.
  while (start <= Value.size()) {
    size_t end = Value.find('\n', start);
    std::string paragraph = Value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!wrap || font.Measure(paragraph, FontSize).x <= width) {
      lines.push_back(paragraph);
    } else {
      // Greedy by words; a word wider than the line stands on a line of its own.
      std::string line;
      size_t i = 0;
      while (i < paragraph.size()) {
        size_t space = paragraph.find(' ', i);
        std::string word = paragraph.substr(i, space == std::string::npos ? std::string::npos : space - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        // The joined candidate is measured, so the space between words counts towards the width.
        // If "aa bb" fits and "aa bb cc" does not, "aa bb" is pushed and "cc" opens the next line.
        // An empty line takes its word untested, which prevents pushing a blank line before an
        // overlong word.
        if (!line.empty() && font.Measure(candidate, FontSize).x > width) {
          lines.push_back(line);
          line = word;
        } else {
          line = candidate;
        }
        if (space == std::string::npos) break;
        i = space + 1;
      }
      // The loop pushes a line only when the next word overflows it, so the last one is still
      // pending here.
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

Vec2 Text::PreferredSize(float width) const {
  const sk::Font& font = *UsedFont();
  float widest = 0.0f;
  std::vector<std::string> lines = LayoutLines(width);
  for (const auto& line : lines) widest = std::max(widest, font.Measure(line, FontSize).x);
  // LineSpacing scales the last line too: 3 lines of height 40 at spacing 1.5 give 180, the same
  // block height that Populate aligns.
  return Vec2(widest, static_cast<float>(lines.size()) * font.LineHeight(FontSize) * LineSpacing);
}

void Text::Populate(const UIPlacement& placement, std::vector<UIQuad>& out) const {
  if (Value.empty() || FontSize <= 0.0f) return;
  sk::Color color = DrawnColor();
  // The alpha includes the interaction tint, so a fully transparent tint skips the layout work as
  // well.
  if (color.w <= 0.0f) return;
  std::shared_ptr<sk::Font> font = UsedFont();
  const Vec4& rect = placement.Rect;
  std::vector<std::string> lines = LayoutLines(rect.z);
  float lineHeight = font->LineHeight(FontSize) * LineSpacing;
  float blockHeight = static_cast<float>(lines.size()) * lineHeight;
  // Relies on the declaration order of TextAnchor, three columns per row: MiddleRight is 5, giving
  // column 2 and row 1.
  int column = static_cast<int>(Alignment) % 3;  // left, centre, right
  int row = static_cast<int>(Alignment) / 3;     // upper, middle, lower
  float top = rect.y + rect.w;                   // y up: the rectangle's top edge
  // A block of 40 in a height of 100 starts 30 below the top when centred; one of 140 starts 20
  // above it, overflowing equally at both ends.
  float blockTop = row == 0 ? top : row == 1 ? top - (rect.w - blockHeight) * 0.5f : rect.y + blockHeight;
  std::vector<UIQuad> glyphs;
  for (size_t i = 0; i < lines.size(); ++i) {
    float lineWidth = font->Measure(lines[i], FontSize).x;
    float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.z - lineWidth) * 0.5f : rect.x + rect.z - lineWidth;
    float lineTop = blockTop - static_cast<float>(i) * lineHeight;
    glyphs.clear();
    // The font lays out y down from the line's top; turn each glyph into this element's units.
    font->Layout(lines[i], Vec2(0.0f), FontSize, color, glyphs);
    for (const UIQuad& g : glyphs) {
      // The glyph's Max.y is its lowest edge in y down, so it becomes the bottom here: with
      // lineTop 50 and y from 5 to 25, the quad starts at 25 and is 20 high.
      Vec4 local(x + g.Min.x, lineTop - g.Max.y, g.Max.x - g.Min.x, g.Max.y - g.Min.y);
      out.push_back(placement.Quad(local, g.UvMin, g.UvMax, g.QuadColor, g.QuadTexture));
    }
  }
}

}  // namespace sk
