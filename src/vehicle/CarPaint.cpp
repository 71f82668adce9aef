/*
 * Finds the renderers that use the named paint by reading their shared materials, then recolours
 * only those renderers' own copies.
 */
#include "vehicle/CarPaint.h"

#include "engine/render/Renderer.h"

SK_REGISTER_TYPE(CarPaint);

void CarPaint::Awake() { Apply(); }

void CarPaint::Apply() {
  for (sk::Renderer* renderer : GetComponentsInChildren<sk::Renderer>(true)) {
    bool painted = false;
    for (const auto& material : renderer->SharedMaterials())
      if (material && material->Name == MaterialName) painted = true;
    // Leaving before GetMaterials keeps renderers without the paint on their shared materials.
    if (!painted) continue;
    std::vector<std::shared_ptr<sk::Material>> materials = renderer->GetMaterials();
    for (const auto& material : materials) {
      // Empty slots and other materials stay in the list unchanged, so slot order survives
      // SetMaterials.
      if (!material || material->Name != MaterialName) continue;
      material->BaseColor = Color;
      if (Metallic >= 0.0f) material->Metallic = Metallic;
      if (Roughness >= 0.0f) material->Roughness = Roughness;
    }
    renderer->SetMaterials(std::move(materials));
  }
}
