#include "engine/physics/WheelFrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace sk {

SK_REGISTER_TYPE(WheelFrictionCurve);

void WheelFrictionCurve::Reflect(Reflector<WheelFrictionCurve>& r) {
  r.Field("ExtremumSlip", &WheelFrictionCurve::ExtremumSlip, sk::Positive().UpTo(100));
  r.Field("ExtremumValue", &WheelFrictionCurve::ExtremumValue, sk::Range(0, 100));
  r.Field("AsymptoteSlip", &WheelFrictionCurve::AsymptoteSlip, sk::Positive().UpTo(100));
  r.Field("AsymptoteValue", &WheelFrictionCurve::AsymptoteValue, sk::Range(0, 100));
  r.Field("Stiffness", &WheelFrictionCurve::Stiffness, sk::Range(0, 100));
}

float WheelFrictionCurve::Evaluate(float slip) const {
  const float s = std::fabs(slip);
  const float e = std::max(ExtremumSlip, 1e-6f);
  if (s <= e) {
    // Rising part: a parabola that starts with a slope and arrives flat at the extremum.
    const float t = s / e;
    return ExtremumValue * t * (2.0f - t);
  }
  const float a = std::max(AsymptoteSlip, e);
  if (s >= a) return AsymptoteValue;
  // Falling (or rising) part: a smooth step from the extremum to the asymptote.
  const float u = (s - e) / (a - e);
  return ExtremumValue + (AsymptoteValue - ExtremumValue) * u * u * (3.0f - 2.0f * u);
}

float WheelFrictionCurve::Peak() const { return std::max(ExtremumValue, AsymptoteValue); }

}  // namespace sk
