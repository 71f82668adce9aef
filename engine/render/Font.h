#pragma once
// A TrueType font baked into an atlas texture (Latin-1 at one pixel height), and text layout
// into UI glyph quads at any size. A font that cannot be loaded is logged and replaced by the
// built-in fallback, whose every glyph is an outlined box: text still shows where it stands.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/Texture.h"
#include "engine/render/device/UIQuad.h"

namespace sk {

class Font {
 public:
  // The sans-serif face the UI uses by default.
  static std::string DefaultPath();
  // Never null: on failure the fallback font is returned and the failure logged as an error.
  static std::shared_ptr<Font> Load(const std::string& path, float bakePixelHeight = 48.0f);
  static std::shared_ptr<Font> Fallback();

  bool IsFallback() const { return fallback_; }
  const std::string& Name() const { return name_; }
  const std::shared_ptr<Texture>& Atlas() const { return atlas_; }

  // Metrics at a text size in pixels (the font's em height).
  float Ascent(float size) const { return ascent_ * size; }
  float LineHeight(float size) const { return lineHeight_ * size; }
  // Width of the widest line and height of all lines of UTF-8 text ('\n' breaks lines).
  Vec2 Measure(std::string_view text, float size) const;
  // Appends one quad per visible glyph, the first line's top at origin.y, and returns the
  // measured size. Characters the font lacks show as a box.
  Vec2 Layout(std::string_view text, Vec2 origin, float size, Color color, std::vector<UIQuad>& out) const;

 private:
  // One glyph, in units of the em (the text size).
  struct Glyph {
    Vec2 UvMin{0.0f};
    Vec2 UvMax{0.0f};
    Vec2 Offset{0.0f};  // from the pen on the baseline to the quad's top-left, y down
    Vec2 Size{0.0f};    // zero for blanks
    float Advance = 0.0f;
  };
  Font() = default;
  const Glyph& Find(uint32_t codepoint) const;
  Vec2 Run(std::string_view text, Vec2 origin, float size, Color color, std::vector<UIQuad>* out) const;

  std::string name_;
  bool fallback_ = false;
  std::shared_ptr<Texture> atlas_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  Glyph box_;
  float ascent_ = 0.8f;
  float lineHeight_ = 1.2f;
};

}  // namespace sk
