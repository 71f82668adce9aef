#pragma once
// The grip of a tyre in one direction as a function of its slip (PhysicsWheel.h defines the
// slips): from 0 it rises smoothly to ExtremumValue at ExtremumSlip, then eases to
// AsymptoteValue at AsymptoteSlip and stays flat beyond. A value is a friction coefficient: the
// tyre's force is value × Stiffness × the wheel's load.
#include "engine/scene/Reflect.h"

namespace sk {

struct WheelFrictionCurve {
  float ExtremumSlip = 0.4f;
  float ExtremumValue = 1.0f;
  float AsymptoteSlip = 0.8f;
  float AsymptoteValue = 0.5f;
  float Stiffness = 1.0f;

  // The curve's value at |slip| (Stiffness not applied). Continuous with a continuous slope;
  // the slope at 0 is 2 × ExtremumValue / ExtremumSlip.
  float Evaluate(float slip) const;
  // The largest value anywhere on the curve (Stiffness not applied).
  float Peak() const;

  static void Reflect(Reflector<WheelFrictionCurve>& r);
  friend bool operator==(const WheelFrictionCurve&, const WheelFrictionCurve&) = default;
};

}  // namespace sk
