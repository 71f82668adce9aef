/*
 * Stores the floats by name in an ordered map; setting a name again overwrites its value.
 */
#include "engine/render/ShaderGlobals.h"

namespace sk {

void ShaderGlobals::SetFloat(std::string_view name, float value) {
  // The map's transparent comparison searches by string_view, so a std::string is built only for a
  // new name.
  auto found = floats_.find(name);
  if (found != floats_.end())
    found->second = value;
  else
    floats_.emplace(std::string(name), value);
}

float ShaderGlobals::GetFloat(std::string_view name, float fallback) const {
  auto found = floats_.find(name);
  return found != floats_.end() ? found->second : fallback;
}

bool ShaderGlobals::Has(std::string_view name) const { return floats_.find(name) != floats_.end(); }

void ShaderGlobals::Clear() { floats_.clear(); }

}  // namespace sk
