#pragma once
// Moves its object round a horizontal circle at a steady speed, facing the way it goes:
// moving props of showcase and test scenes (a light on a round, a trail-laying marker).
#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class CircularMotion : public Component {
 public:
  Vec3 Center{0.0f};               // world point the circle is around
  float Radius = 3.0f;             // metres
  float DegreesPerSecond = 90.0f;  // positive: clockwise seen from above
  float StartAngle = 0.0f;         // degrees from +z toward +x

  // The angle now, degrees.
  float Angle() const { return angle_; }

  void Start() override;
  void Update() override;

  static void Reflect(Reflector<CircularMotion>& r);

 private:
  void Place();
  float angle_ = 0.0f;
};

}  // namespace sk
