#pragma once
// The wheel of a two-wheeler: it spins its visual itself, in step with the physics wheel,
// instead of copying the physics pose (the bike places its wheel visuals), and a push moves
// the visual along with the wheel.
#include "engine/scene/Reflect.h"
#include "vehicle/Wheel.h"

class BikeWheel : public Wheel {
 public:
  // Spin of the visual about its right axis, degrees, kept within [0, 360).
  float CurrentRotateAngle = 0.0f;

  // Turns the visual by the wheel's rotation over the frame while the bike is on screen.
  void Update() override;
  // The wheel's local position and WheelView's both move by damageVelocity.
  void MoveObject(sk::Vec3 damageVelocity) override;

  static void Reflect(sk::Reflector<BikeWheel>& r) { r.Base<Wheel>(); }
};
