/*
 * Registers the light with the current render system while it is enabled, and copies its settings
 * and world pose into a LightItem on request. Without a render system, enabling and disabling do
 * nothing.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(Light);

void Light::Reflect(Reflector<Light>& r) {
  r.Field("Type", &Light::Type);
  r.Field("Color", &Light::Color);
  r.Field("Intensity", &Light::Intensity, sk::Range(0, 1e4));
  r.Field("Range", &Light::Range, sk::Range(0, 1e5));
  r.Field("SpotAngle", &Light::SpotAngle, sk::Range(0, 180));
  r.Field("InnerSpotAngle", &Light::InnerSpotAngle, sk::Range(0, 180));
  r.Field("Shadows", &Light::Shadows);
}

void Light::OnEnable() {
  if (auto* system = RenderSystem::Current()) system->Register(this);
}

void Light::OnDisable() {
  if (auto* system = RenderSystem::Current()) system->Unregister(this);
}

LightItem Light::ToItem() const {
  const Transform& transform = GetTransform();
  LightItem item;
  // Any type other than Spot becomes Point, a directional light included, so callers must sort
  // those out first.
  item.Type = Type == LightSourceType::Spot ? LightType::Spot : LightType::Point;
  item.Position = transform.Position();
  item.Direction = transform.Forward();
  item.LightColor = Color;
  item.Intensity = Intensity;
  item.Range = Range;
  item.SpotAngle = SpotAngle;
  // The inner cone cannot exceed the outer: inner 50 with outer 30 gives 30.
  item.InnerSpotAngle = std::min(InnerSpotAngle, SpotAngle);
  return item;
}

}  // namespace sk
