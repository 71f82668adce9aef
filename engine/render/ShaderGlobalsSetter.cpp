/*
 * Pushes the listed floats into the render system's globals, in list order, each time the
 * component is enabled; this class does nothing on disabling to take them back.
 */
#include "engine/render/ShaderGlobalsSetter.h"

#include "engine/render/RenderSystem.h"

namespace sk {

SK_REGISTER_TYPE(ShaderGlobalsSetter);

void ShaderGlobalsSetter::Entry::Reflect(Reflector<Entry>& r) {
  r.Field("Name", &Entry::Name);
  r.Field("Value", &Entry::Value);
}

void ShaderGlobalsSetter::Reflect(Reflector<ShaderGlobalsSetter>& r) {
  r.Field("Floats", &ShaderGlobalsSetter::Floats);
}

void ShaderGlobalsSetter::Apply() const {
  for (const auto& entry : Floats) RenderSystem::SetGlobalFloat(entry.Name, entry.Value);
}

void ShaderGlobalsSetter::OnEnable() { Apply(); }

}  // namespace sk
