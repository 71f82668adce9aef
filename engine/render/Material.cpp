/*
 * Builds a magenta material by value; fields not set here keep their defaults, so it is lit,
 * opaque and untextured.
 */
#include "engine/render/Material.h"

namespace sk {

Material Material::MissingPlaceholder(const std::string& missingName) {
  Material material;
  material.Name = missingName.empty() ? "Missing" : "Missing (" + missingName + ")";
  material.BaseColor = Color(1.0f, 0.0f, 1.0f, 1.0f);
  material.EmissionColor = Color(0.35f, 0.0f, 0.35f, 1.0f);  // visible even in the dark
  material.Roughness = 1.0f;
  return material;
}

}  // namespace sk
