/*
 * Adds up the wheel's turning as an angle and writes it to the visual; while the bike is off
 * screen the angle stands still.
 */
#include "vehicle/BikeWheel.h"

#include <cmath>

#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "vehicle/VehicleController.h"

SK_REGISTER_TYPE(BikeWheel);

void BikeWheel::Update() {
  if (!Vehicle || !Vehicle->VehicleIsVisible()) return;
  // Revolutions per minute to degrees: × 360 / 60 = × 6 per second.
  CurrentRotateAngle += RPM() * sk::Engine::Clock().DeltaTime() * 6.0f;
  // The remainder keeps its sign, so rolling backwards can leave -30, which the next line turns
  // into 330.
  CurrentRotateAngle = std::fmod(CurrentRotateAngle, 360.0f);
  if (CurrentRotateAngle < 0.0f) CurrentRotateAngle += 360.0f;
  if (WheelView) WheelView->SetLocalRotation(sk::VecMath::AngleAxis(CurrentRotateAngle, sk::VecMath::Right));
}

void BikeWheel::MoveObject(sk::Vec3 damageVelocity) {
  Wheel::MoveObject(damageVelocity);
  if (WheelView) WheelView->SetLocalPosition(WheelView->LocalPosition() + damageVelocity);
}
