/*
 * Decodes UTF-8, bakes code points 32 to 255 into one atlas and lays text out as textured quads.
 * Load does the costly work once and stores offsets, sizes and advances divided by the bake
 * height, so a text size is a plain multiplier later. Measure and Layout both go through Run, so a
 * measured size matches what is laid out. When a file cannot be read or baked, Load returns
 * Fallback, whose glyph map holds just the space, so other printed characters come out as its box.
 */
#include "engine/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace sk {

namespace {

constexpr int FirstCodepoint = 32;
constexpr int CodepointCount = 224;  // 32..255: ASCII and Latin-1
constexpr int AtlasWidth = 1024;

// Next code point of UTF-8 text; malformed bytes become U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  // The lead byte tells how many bytes follow; -1 marks a continuation byte standing where a lead
  // should be.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) > text.size()) return 0xFFFD;
  // Keeps the lead's payload bits. For C3 A9 the mask is 0x1F, leaving 3, and the loop gives 3 <<
  // 6 | 0x29 = 0xE9.
  uint32_t code = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    uint8_t next = byte(i);
    // The offending byte is not consumed, so the next call decodes it as a lead of its own.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (next & 0x3F);
    ++i;
  }
  return code;
}

// An outlined square, the glyph of the fallback font and of missing characters.
std::shared_ptr<Texture> BoxTexture() {
  const int size = 16, line = 2;
  std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool edge = x < line || y < line || x >= size - line || y >= size - line;
      pixels[static_cast<size_t>((y * size + x) * 4 + 3)] = edge ? 255 : 0;
    }
  auto texture = std::make_shared<Texture>(Texture::FromPixels(size, size, std::move(pixels)));
  texture->Name = "FallbackGlyph";
  texture->Filter = TextureFilter::Nearest;
  texture->Wrap = TextureWrap::Clamp;
  return texture;
}

}  // namespace

std::string Font::DefaultPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::shared_ptr<Font> Font::Fallback() {
  std::shared_ptr<Font> font(new Font());
  font->name_ = "fallback";
  font->fallback_ = true;
  font->atlas_ = BoxTexture();
  // Offset -0.7 plus height 0.7 stands the box on the baseline, and the advance of 0.6 leaves 0.05
  // em free on either side.
  font->box_ = Glyph{Vec2(0.0f), Vec2(1.0f), Vec2(0.05f, -0.7f), Vec2(0.5f, 0.7f), 0.6f};
  font->glyphs_[' '] = Glyph{Vec2(0.0f), Vec2(0.0f), Vec2(0.0f), Vec2(0.0f), 0.3f};
  font->ascent_ = 0.8f;
  font->lineHeight_ = 1.2f;
  return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path, float bakePixelHeight) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> data;
  if (file) data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  // The empty test comes first, so stb_truetype never reads from an empty buffer. info points into
  // data, which must live until the metrics are read below.
  if (data.empty() || stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
    Log::Error("render: cannot load font '{0}': {1}; text is drawn with boxes", path,
               data.empty() ? "no such file or it is empty" : "not a TrueType font");
    return Fallback();
  }
  float bake = std::clamp(bakePixelHeight, 8.0f, 128.0f);
  // Rows enough for every glyph at this size with some room to spare.
  int atlasHeight = 64;
  // A first guess from the glyphs' area: at 48 px, 3686 × 224 texels need about 806 rows, so the
  // height doubles from 64 to 1024.
  while (atlasHeight * AtlasWidth < static_cast<int>(bake * bake * 1.6f) * CodepointCount && atlasHeight < 4096)
    atlasHeight *= 2;
  std::vector<unsigned char> coverage;
  std::vector<stbtt_packedchar> packed(CodepointCount);
  bool ok = false;
  // Retries at double height until all glyphs fit; the break on success leaves atlasHeight at the
  // size that was packed.
  for (; atlasHeight <= 4096 && !ok; atlasHeight *= 2) {
    coverage.assign(static_cast<size_t>(AtlasWidth * atlasHeight), 0);
    stbtt_pack_context context;
    // One texel of padding keeps bilinear filtering from mixing in a neighbouring glyph.
    if (!stbtt_PackBegin(&context, coverage.data(), AtlasWidth, atlasHeight, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&context, 1, 1);
    ok = stbtt_PackFontRange(&context, data.data(), 0, bake, FirstCodepoint, CodepointCount, packed.data()) != 0;
    stbtt_PackEnd(&context);
    if (ok) break;
  }
  if (!ok) {
    Log::Error("render: cannot bake font '{0}' at {1} px; text is drawn with boxes", path, bake);
    return Fallback();
  }

  // Below the packed glyphs: an outlined box for characters the font does not have.
  const int boxSize = 16, boxLine = 2, boxTop = atlasHeight;
  // The height must grow before the texture coordinates are worked out, since they divide by the
  // final height.
  atlasHeight += boxSize;
  coverage.resize(static_cast<size_t>(AtlasWidth * atlasHeight), 0);
  for (int y = 0; y < boxSize; ++y)
    for (int x = 0; x < boxSize; ++x)
      if (x < boxLine || y < boxLine || x >= boxSize - boxLine || y >= boxSize - boxLine)
        coverage[static_cast<size_t>((boxTop + y) * AtlasWidth + x)] = 255;

  std::shared_ptr<Font> font(new Font());
  font->name_ = path;
  // White glyphs whose alpha is the coverage, so the UI colour tints them.
  std::vector<uint8_t> rgba(coverage.size() * 4, 255);
  for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
  font->atlas_ = std::make_shared<Texture>(Texture::FromPixels(AtlasWidth, atlasHeight, std::move(rgba)));
  font->atlas_->Name = "FontAtlas";
  font->atlas_->Filter = TextureFilter::Bilinear;
  font->atlas_->Wrap = TextureWrap::Clamp;

  // This scale makes ascent minus descent equal the bake height. Descent is negative, so
  // subtracting it below adds to the line: ascent 1900, descent -500 and no gap give ascent_ 0.79
  // and lineHeight_ 1.
  float scale = stbtt_ScaleForPixelHeight(&info, bake);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  font->ascent_ = static_cast<float>(ascent) * scale / bake;
  font->lineHeight_ = static_cast<float>(ascent - descent + lineGap) * scale / bake;

  float w = static_cast<float>(AtlasWidth), h = static_cast<float>(atlasHeight);
  for (int i = 0; i < CodepointCount; ++i) {
    const stbtt_packedchar& c = packed[static_cast<size_t>(i)];
    Glyph glyph;
    glyph.Advance = c.xadvance / bake;
    // A glyph without ink, such as the space, keeps a zero Size, so Run moves the pen but adds no
    // quad.
    if (c.x1 > c.x0 && c.y1 > c.y0) {
      // Atlas rows run top down; texture v runs bottom up.
      glyph.UvMin = Vec2(c.x0 / w, 1.0f - c.y1 / h);
      glyph.UvMax = Vec2(c.x1 / w, 1.0f - c.y0 / h);
      glyph.Offset = Vec2(c.xoff, c.yoff) / bake;
      glyph.Size = Vec2(c.xoff2 - c.xoff, c.yoff2 - c.yoff) / bake;
    }
    font->glyphs_[static_cast<uint32_t>(FirstCodepoint + i)] = glyph;
  }
  font->box_.UvMin = Vec2(0.0f, 1.0f - static_cast<float>(boxTop + boxSize) / h);
  font->box_.UvMax = Vec2(static_cast<float>(boxSize) / w, 1.0f - static_cast<float>(boxTop) / h);
  font->box_.Offset = Vec2(0.05f, -0.7f);
  font->box_.Size = Vec2(0.5f, 0.7f);
  font->box_.Advance = 0.6f;
  return font;
}

const Font::Glyph& Font::Find(uint32_t codepoint) const {
  auto found = glyphs_.find(codepoint);
  return found != glyphs_.end() ? found->second : box_;
}

// Walks the text with a pen, adding quads only when out is given. The width is relative to origin,
// and a trailing line break counts as one more line.
Vec2 Font::Run(std::string_view text, Vec2 origin, float size, Color color, std::vector<UIQuad>* out) const {
  float penX = origin.x, lineTop = origin.y, widest = 0.0f;
  int lines = text.empty() ? 0 : 1;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t code = NextCodepoint(text, i);
    if (code == '\n') {
      widest = std::max(widest, penX - origin.x);
      penX = origin.x;
      lineTop += LineHeight(size);
      ++lines;
      continue;
    }
    if (code == '\r') continue;
    const Glyph& glyph = Find(code);
    if (out && glyph.Size.x > 0.0f) {
      UIQuad quad;
      // Glyph offsets start from the baseline, which lies one ascent below the top of the line.
      quad.Min = Vec2(penX, lineTop + Ascent(size)) + glyph.Offset * size;
      quad.Max = quad.Min + glyph.Size * size;
      quad.UvMin = glyph.UvMin;
      quad.UvMax = glyph.UvMax;
      quad.QuadColor = color;
      // This plain pointer does not keep the atlas alive, so the font or another owner must
      // outlast the use of the quads.
      quad.QuadTexture = atlas_.get();
      out->push_back(quad);
    }
    penX += glyph.Advance * size;
  }
  widest = std::max(widest, penX - origin.x);
  return Vec2(widest, static_cast<float>(lines) * LineHeight(size));
}

Vec2 Font::Measure(std::string_view text, float size) const {
  return Run(text, Vec2(0.0f), size, Color(1.0f), nullptr);
}

Vec2 Font::Layout(std::string_view text, Vec2 origin, float size, Color color, std::vector<UIQuad>& out) const {
  return Run(text, origin, size, color, &out);
}

}  // namespace sk
