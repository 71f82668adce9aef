// Textures, images, materials, property blocks, globals and fonts: the CPU side that works
// on every device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/Texture.h"
#include "engine/render/device/Shader.h"

namespace sk {
namespace {

TEST(TextureTest, PixelsSolidColoursAndBadSizes) {
  Texture solid = Texture::SolidColor(Color(1.0f, 0.5f, 0.0f, 1.0f));
  // A solid colour is stored as a single pixel, which is enough because the colour is the same
  // everywhere.
  EXPECT_EQ(solid.Width(), 1);
  // Channels are bytes, so 0.5 has no exact form: 127/255 reads back as 0.498 and 128/255 as
  // 0.502. The tolerance of 0.003 admits either rounding.
  EXPECT_NEAR(solid.GetPixel(0, 0).y, 0.5f, 0.003f);
  // At four bytes a pixel, 4 x 4 needs 64 bytes; 10 cannot fill it.
  Texture wrong = Texture::FromPixels(4, 4, std::vector<uint8_t>(10));
  EXPECT_EQ(wrong.Width(), 1) << "refused data becomes a magenta pixel";
  EXPECT_EQ(wrong.GetPixel(0, 0), Color(1, 0, 1, 1));
  // Taken before the refused write: 2 x 2 needs 16 bytes and gets 3, so neither the pixels nor the
  // revision may change.
  uint64_t revision = solid.Revision();
  EXPECT_FALSE(solid.SetPixels(2, 2, std::vector<uint8_t>(3)));
  EXPECT_EQ(solid.Revision(), revision);
  // 2 x 1 pixels at four bytes each make exactly 8, so this write is accepted even though it
  // changes the size from 1 x 1.
  EXPECT_TRUE(solid.SetPixels(2, 1, {0, 0, 0, 255, 255, 255, 255, 255}));
  EXPECT_NE(solid.Revision(), revision);
  EXPECT_EQ(solid.GetPixel(1, 0), Color(1.0f));
}

TEST(TextureTest, PngRoundTripThroughFileAndMemory) {
  Image image(3, 2, Color(0, 0, 1, 1));
  // One red pixel in the corner of a non-square image: a flipped row order, a mirrored row or
  // swapped sides would each move it away from (2, 1).
  image.SetPixel(2, 1, Color(1, 0, 0, 1));
  auto path = (std::filesystem::temp_directory_path() / "skidline-texture-test.png").string();
  std::string error;
  ASSERT_TRUE(image.SavePng(path, error)) << error;
  auto fromFile = Texture::LoadFromFile(path, error);
  ASSERT_TRUE(fromFile) << error;
  EXPECT_EQ(fromFile->Width(), 3);
  EXPECT_EQ(fromFile->GetPixel(2, 1), Color(1, 0, 0, 1)) << "row 0 is the top row";
  EXPECT_EQ(fromFile->GetPixel(0, 0), Color(0, 0, 1, 1));

  // Binary mode matters, since text mode translates line endings on some platforms and would
  // damage the PNG bytes.
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto fromMemory = Texture::LoadFromMemory(bytes.data(), bytes.size(), "embedded", error);
  ASSERT_TRUE(fromMemory) << error;
  EXPECT_EQ(fromMemory->Pixels(), fromFile->Pixels());
  std::filesystem::remove(path);
}

TEST(TextureTest, LoadErrorsNameTheSource) {
  std::string error;
  EXPECT_FALSE(Texture::LoadFromFile("/nonexistent/paint.png", error));
  EXPECT_NE(error.find("/nonexistent/paint.png"), std::string::npos);
  // Data from memory has no path, so the name passed beside it is what the error must carry.
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(Texture::LoadFromMemory(junk, sizeof(junk), "junk.png", error));
  EXPECT_NE(error.find("junk.png"), std::string::npos);
  // A default-constructed image has nothing to save, and SavePng answers false instead of writing
  // a file.
  Image empty;
  EXPECT_FALSE(empty.SavePng("/tmp/never.png", error));
}

TEST(MaterialTest, PlaceholderIsLoudMagenta) {
  Material missing = Material::MissingPlaceholder("car_body");
  EXPECT_EQ(missing.BaseColor, Color(1, 0, 1, 1));
  EXPECT_NE(missing.Name.find("car_body"), std::string::npos);
  EXPECT_FALSE(missing.IsTransparent());
}

TEST(MaterialPropertyBlockTest, OverridesByNameOrId) {
  MaterialPropertyBlock block;
  EXPECT_TRUE(block.IsEmpty());
  int emission = Shader::PropertyToID("_EmissionColor");
  EXPECT_EQ(emission, Shader::EmissionColorId());
  EXPECT_EQ(Shader::PropertyName(emission), "_EmissionColor");
  EXPECT_EQ(Shader::PropertyToID("_EmissionColor"), emission) << "stable for the run";
  // One write goes by name and the next by id. Both must land in the same slot, so the green
  // written second replaces the red.
  block.SetColor("_EmissionColor", Color(1, 0, 0, 1));
  block.SetColor(emission, Color(0, 1, 0, 1));
  block.SetFloat("_Metallic", 0.7f);
  Color value(0.0f);
  ASSERT_TRUE(block.TryGetColor(emission, value));
  EXPECT_EQ(value, Color(0, 1, 0, 1)) << "the later write wins";
  EXPECT_EQ(block.GetColor(Shader::ColorId(), Color(0.5f)), Color(0.5f)) << "unset: the fallback";
  EXPECT_FLOAT_EQ(block.GetFloat(Shader::MetallicId(), 0.0f), 0.7f);
  block.Clear();
  EXPECT_FALSE(block.TryGetColor(emission, value));
}

TEST(ShaderGlobalsTest, UnsetNamesReadAsZero) {
  ShaderGlobals globals;
  EXPECT_FALSE(globals.Has("_CurvatureX"));
  EXPECT_EQ(globals.GetFloat("_CurvatureX"), 0.0f);
  globals.SetFloat("_CurvatureX", 0.002f);
  // A second write to a name replaces its value, so Floats() still holds one entry afterwards.
  globals.SetFloat("_CurvatureX", -0.001f);
  EXPECT_FLOAT_EQ(globals.GetFloat("_CurvatureX"), -0.001f);
  EXPECT_EQ(globals.Floats().size(), 1u);
}

TEST(FontTest, MeasuresAndLaysOutText) {
  LogCapture log;
  auto font = Font::Load(Font::DefaultPath(), 32.0f);
  ASSERT_FALSE(font->IsFallback()) << "fonts-dejavu-core provides " << Font::DefaultPath();
  EXPECT_TRUE(log.Errors().empty());

  Vec2 small = font->Measure("Hello", 20.0f);
  Vec2 large = font->Measure("Hello", 40.0f);
  EXPECT_GT(small.x, 20.0f);
  // Widths scale linearly with the size asked for, so one loaded font serves both 20 and 40.
  EXPECT_NEAR(large.x, small.x * 2.0f, 0.01f);
  EXPECT_GT(font->Measure("WWW", 20.0f).x, font->Measure("iii", 20.0f).x);
  // Two line breaks make three lines, and the height counts a full line height for each, the last
  // included.
  EXPECT_NEAR(font->Measure("a\nb\nc", 20.0f).y, 3.0f * font->LineHeight(20.0f), 1e-3f);

  std::vector<UIQuad> quads;
  // The accented letter takes two bytes in UTF-8, so stepping through bytes instead of characters
  // would give a fourth quad. The origin (100, 50) is the top left of the text, which the bounds
  // below rely on.
  Vec2 size = font->Layout("A b\u00e9", Vec2(100, 50), 20.0f, Color(1, 0, 0, 1), quads);
  ASSERT_EQ(quads.size(), 3u) << "no quad for the space; the two-byte letter is one glyph";
  EXPECT_NEAR(size.x, font->Measure("A b\u00e9", 20.0f).x, 1e-4f);
  for (const auto& quad : quads) {
    EXPECT_EQ(quad.QuadTexture, font->Atlas().get());
    EXPECT_EQ(quad.QuadColor, Color(1, 0, 0, 1));
    EXPECT_GE(quad.Min.x, 100.0f);
    EXPECT_GE(quad.Min.y, 50.0f);
    EXPECT_LE(quad.Max.y, 50.0f + font->LineHeight(20.0f));
  }
  EXPECT_LT(quads[0].Max.x, quads[1].Min.x) << "glyphs advance left to right";

  // A character beyond the baked range still takes room: a box.
  quads.clear();
  // This character is three bytes in UTF-8 but must give one box, not three.
  font->Layout("\u4e00", Vec2(0.0f), 20.0f, Color(1.0f), quads);
  EXPECT_EQ(quads.size(), 1u);
}

TEST(FontTest, MissingFontFallsBackToBoxesWithAnError) {
  // The capture has to exist before Load runs, or the error would not be recorded.
  LogCapture log;
  auto font = Font::Load("/nonexistent/Nothing.ttf");
  // A failed load still returns a usable font, so callers can measure and lay out text without a
  // null check in this case.
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->IsFallback());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("/nonexistent/Nothing.ttf"), std::string::npos);
  std::vector<UIQuad> quads;
  font->Layout("OK 1", Vec2(0.0f), 10.0f, Color(1.0f), quads);
  // Boxes follow the same rule as real glyphs: O, K and 1 get one each and the space gets none.
  EXPECT_EQ(quads.size(), 3u);
  EXPECT_GT(font->Measure("OK 1", 10.0f).x, 0.0f);
}

}  // namespace
}  // namespace sk
