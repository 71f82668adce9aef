#pragma once
// Repaints a vehicle: at creation every renderer on the object and below that draws a material
// named MaterialName gets its own copy of it in Color (and Metallic, Roughness when they are
// not negative). One field on a car instead of an override for each of its panels.
#include <string>

#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class CarPaint : public sk::Component {
 public:
  std::string MaterialName = "Paint";
  sk::Color Color{1.0f};
  float Metallic = -1.0f;
  float Roughness = -1.0f;

  void Awake() override;
  // Paints again (after Color changed, or parts were added).
  void Apply();

  static void Reflect(sk::Reflector<CarPaint>& r) {
    r.Field("MaterialName", &CarPaint::MaterialName);
    r.Field("Color", &CarPaint::Color);
    r.Field("Metallic", &CarPaint::Metallic);
    r.Field("Roughness", &CarPaint::Roughness);
  }
};
