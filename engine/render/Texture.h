#pragma once
// An RGBA8 texture kept on the CPU (so it works on the null device and can be read back);
// a render device uploads it when its revision changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/device/GpuResource.h"

namespace sk {

enum class TextureFilter { Nearest, Bilinear, Trilinear };
enum class TextureWrap { Repeat, Clamp };

class Texture {
 public:
  // Decodes a PNG/JPEG/TGA/BMP file; on failure returns nothing and sets error naming the path.
  static std::optional<Texture> LoadFromFile(const std::string& path, std::string& error);
  // Decodes an image file held in memory; name is used in the error text.
  static std::optional<Texture> LoadFromMemory(const uint8_t* data, size_t size, const std::string& name,
                                               std::string& error);
  // Raw RGBA8 pixels, row 0 at the top, width × height × 4 bytes.
  static Texture FromPixels(int width, int height, std::vector<uint8_t> rgba);
  // A 1×1 texture of one colour.
  static Texture SolidColor(Color color);
  // A texture of this size whose pixels `make` computes (width × height × 4 bytes) the first
  // time anything reads them: where nothing is drawn, nothing is computed.
  static Texture Deferred(int width, int height, std::function<std::vector<uint8_t>()> make);

  Texture() = default;
  Texture(const Texture& other);
  Texture& operator=(const Texture& other);
  Texture(Texture&&) noexcept = default;
  Texture& operator=(Texture&&) noexcept = default;
  ~Texture() = default;

  std::string Name;
  TextureFilter Filter = TextureFilter::Trilinear;
  TextureWrap Wrap = TextureWrap::Repeat;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const {
    if (make_) MakePixels();
    return pixels_;
  }
  // False for a deferred texture whose pixels nothing has read yet.
  bool HasPixels() const { return !make_; }
  // Replaces the pixels; a size that does not match width × height × 4 is refused (false).
  bool SetPixels(int width, int height, std::vector<uint8_t> rgba);
  Color GetPixel(int x, int y) const;

  uint64_t Revision() const { return revision_; }

  // Device-side copy; for render devices only.
  GpuResource* DeviceData() const { return deviceData_.get(); }
  void SetDeviceData(std::unique_ptr<GpuResource> data) const { deviceData_ = std::move(data); }

 private:
  void MakePixels() const;

  int width_ = 0;
  int height_ = 0;
  mutable std::vector<uint8_t> pixels_;
  mutable std::function<std::vector<uint8_t>()> make_;
  uint64_t revision_ = 1;
  mutable std::unique_ptr<GpuResource> deviceData_;
};

}  // namespace sk
