#pragma once
// Per-draw overrides of material properties, so many renderers can share one material and
// still differ (a headlight's glow fading in, a tinted car body). Properties are named by
// their shader names ("_Color", "_EmissionColor", "_Metallic", "_Roughness") or by the
// identifier Shader::PropertyToID returns for the name.
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Types.h"

namespace sk {

class MaterialPropertyBlock {
 public:
  void SetColor(int propertyId, Color value);
  void SetColor(std::string_view name, Color value);
  void SetFloat(int propertyId, float value);
  void SetFloat(std::string_view name, float value);

  // False (and value untouched) when the property is not overridden.
  bool TryGetColor(int propertyId, Color& value) const;
  bool TryGetFloat(int propertyId, float& value) const;
  // The override, or fallback when the block does not set it.
  Color GetColor(int propertyId, Color fallback) const;
  float GetFloat(int propertyId, float fallback) const;

  bool IsEmpty() const { return colors_.empty() && floats_.empty(); }
  void Clear();

 private:
  std::vector<std::pair<int, Color>> colors_;
  std::vector<std::pair<int, float>> floats_;
};

}  // namespace sk
