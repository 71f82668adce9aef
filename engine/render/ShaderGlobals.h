#pragma once
// Named float parameters shared by every shader ("_CurvatureX", "_CurvatureY", "_Dist" bend
// the world). Each draw reads them: a shader that declares `uniform float <name>;` gets the
// value; a name no shader declares is kept and ignored. Unset names read as 0.
#include <map>
#include <string>
#include <string_view>

namespace sk {

class ShaderGlobals {
 public:
  void SetFloat(std::string_view name, float value);
  // The value, or fallback when the name was never set.
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  bool Has(std::string_view name) const;
  void Clear();

  const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }

 private:
  std::map<std::string, float, std::less<>> floats_;
};

}  // namespace sk
