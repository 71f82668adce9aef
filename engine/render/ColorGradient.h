#pragma once
// A colour that changes over 0..1 (a particle's life): keys of time and colour, blended
// linearly between them and held beyond the first and last. No keys: white.
//   [{"Time": 0, "Color": [1, 1, 1, 1]}, {"Time": 1, "Color": [1, 1, 1, 0]}]
#include <vector>

#include "engine/core/Types.h"
#include "engine/scene/Reflect.h"

namespace sk {

struct ColorKey {
  float Time = 0.0f;
  sk::Color Color{1.0f};
  static void Reflect(Reflector<ColorKey>& r);
};

class ColorGradient {
 public:
  ColorGradient() = default;
  ColorGradient(std::vector<ColorKey> keys) : Keys(std::move(keys)) {}

  std::vector<ColorKey> Keys;  // in time order

  Color Evaluate(float time) const;
};

template <>
struct Serializer<ColorGradient> {
  static void Read(const Json& value, ColorGradient& out, ReadContext& context) {
    Serializer<std::vector<ColorKey>>::Read(value, out.Keys, context);
  }
  static Json Write(const ColorGradient& value, WriteContext& context) {
    return Serializer<std::vector<ColorKey>>::Write(value.Keys, context);
  }
};

}  // namespace sk
