#pragma once
// A light source along the object's forward (+z): the sun (directional, the one that casts the
// shadows, chosen as the brightest enabled one), or a point or spot light (street lamps,
// headlights). A disabled light, or one on an inactive object, lights nothing.
#include <utility>

#include "engine/render/device/LightItem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

enum class LightSourceType { Directional, Point, Spot };

template <>
struct EnumNames<LightSourceType> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, LightSourceType> Names[] = {{"Directional", LightSourceType::Directional},
                                                                      {"Point", LightSourceType::Point},
                                                                      {"Spot", LightSourceType::Spot}};
};

class Light : public Component {
 public:
  LightSourceType Type = LightSourceType::Point;
  sk::Color Color{1.0f};
  float Intensity = 1.0f;
  float Range = 10.0f;           // metres (point and spot)
  float SpotAngle = 30.0f;       // full cone, degrees
  float InnerSpotAngle = 20.0f;  // full cone of full strength, degrees
  bool Shadows = true;           // the sun's shadow (directional lights only)

  // This light as the device takes it (point and spot lights).
  LightItem ToItem() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<Light>& r);
};

}  // namespace sk
