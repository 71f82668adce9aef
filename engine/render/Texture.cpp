/*
 * Turns image files, memory blocks, raw bytes or a single colour into RGBA8 textures held in CPU
 * memory. Both decoders end in FromDecoded, and from there SetPixels is the gate that checks the
 * size and raises the revision a render device compares with its own copy. Deferred textures pass
 * that gate by: they keep a maker function, which MakePixels runs and drops at the first read.
 */
#include "engine/render/Texture.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace sk {

namespace {

// Takes ownership of the stb_image buffer and frees it after copying. Four channels were
// requested, so the copy is width × height × 4 bytes whatever the file held.
std::optional<Texture> FromDecoded(stbi_uc* data, int width, int height, const std::string& name, std::string& error) {
  if (!data) {
    const char* reason = stbi_failure_reason();
    error = fmt::format("cannot read texture '{0}': {1}", name, reason ? reason : "unknown format");
    return std::nullopt;
  }
  std::vector<uint8_t> pixels(data, data + static_cast<size_t>(width) * height * 4);
  stbi_image_free(data);
  Texture texture = Texture::FromPixels(width, height, std::move(pixels));
  texture.Name = name;
  return texture;
}

}  // namespace

std::optional<Texture> Texture::LoadFromFile(const std::string& path, std::string& error) {
  if (!std::filesystem::is_regular_file(path)) {
    error = fmt::format("cannot read texture '{0}': no such file", path);
    return std::nullopt;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
  auto texture = FromDecoded(data, width, height, path, error);
  if (texture) texture->Name = std::filesystem::path(path).stem().string();
  return texture;
}

std::optional<Texture> Texture::LoadFromMemory(const uint8_t* data, size_t size, const std::string& name,
                                               std::string& error) {
  // stb_image takes the length as an int, so larger blocks are refused before the cast could wrap.
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
    error = fmt::format("cannot read texture '{0}': no data", name);
    return std::nullopt;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
  return FromDecoded(decoded, width, height, name, error);
}

Texture Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
  Texture texture;
  // A size that does not match the bytes gives a 1×1 magenta texture, not an error.
  if (!texture.SetPixels(width, height, std::move(rgba))) texture.SetPixels(1, 1, {255, 0, 255, 255});
  return texture;
}

Texture Texture::SolidColor(Color color) {
  std::vector<uint8_t> pixel(4);
  // Channels are clamped first, then rounded: 0.5 gives 127.5, stored as 128.
  for (int i = 0; i < 4; ++i)
    pixel[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255.0f));
  Texture texture = FromPixels(1, 1, std::move(pixel));
  texture.Name = "Solid";
  texture.Filter = TextureFilter::Nearest;
  return texture;
}

// The device copy is left out because its unique_ptr has one owner, so the new texture gets its
// own upload. A pending maker is copied too, and each copy then computes its pixels separately.
Texture::Texture(const Texture& other)
    : Name(other.Name),
      Filter(other.Filter),
      Wrap(other.Wrap),
      width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      make_(other.make_),
      revision_(other.revision_) {}

Texture& Texture::operator=(const Texture& other) {
  if (this == &other) return *this;
  Name = other.Name;
  Filter = other.Filter;
  Wrap = other.Wrap;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  make_ = other.make_;
  // The device copy stays with this object, so the revision must move for the device to notice the
  // new pixels.
  ++revision_;
  return *this;
}

Texture Texture::Deferred(int width, int height, std::function<std::vector<uint8_t>()> make) {
  Texture texture;
  texture.width_ = std::max(1, width);
  texture.height_ = std::max(1, height);
  texture.make_ = std::move(make);
  return texture;
}

// Runs during const reads, which is why pixels_ and make_ are mutable. The revision stays as it
// is, since the pixels were merely late, not changed.
void Texture::MakePixels() const {
  std::vector<uint8_t> made = make_();
  make_ = nullptr;
  // Pixels of another size than announced are a fault of the maker: the texture shows the
  // missing-texture magenta rather than reading past the end.
  const size_t size = static_cast<size_t>(width_) * height_ * 4;
  if (made.size() == size) {
    pixels_ = std::move(made);
    return;
  }
  pixels_.assign(size, 0);
  for (size_t i = 0; i < size; i += 4) pixels_[i] = pixels_[i + 2] = pixels_[i + 3] = 255;
}

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return false;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  make_ = nullptr;
  ++revision_;
  return true;
}

Color Texture::GetPixel(int x, int y) const {
  if (make_) MakePixels();
  if (pixels_.empty()) return Color(0.0f);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

}  // namespace sk
