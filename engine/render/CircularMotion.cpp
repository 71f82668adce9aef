/*
 * Keeps one angle, set by Start and advanced by Update, and Place turns it into a position and
 * facing. Center and Radius are read at each placement, but StartAngle only in Start.
 */
#include "engine/render/CircularMotion.h"

#include <cmath>

#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(CircularMotion);

void CircularMotion::Reflect(Reflector<CircularMotion>& r) {
  r.Field("Center", &CircularMotion::Center);
  r.Field("Radius", &CircularMotion::Radius);
  r.Field("DegreesPerSecond", &CircularMotion::DegreesPerSecond);
  r.Field("StartAngle", &CircularMotion::StartAngle);
}

void CircularMotion::Start() {
  angle_ = StartAngle;
  Place();
}

void CircularMotion::Update() {
  // Wrapping keeps the angle small, so float steps stay precise: 350 + 22.5 becomes 12.5. fmod
  // keeps the sign, so negative speeds give negative angles.
  angle_ = std::fmod(angle_ + DegreesPerSecond * Engine::Clock().DeltaTime(), 360.0f);
  Place();
}

void CircularMotion::Place() {
  float radians = glm::radians(angle_);
  Vec3 offset(std::sin(radians) * Radius, 0.0f, std::cos(radians) * Radius);
  // The tangent in the direction of travel.
  Vec3 heading =
      glm::normalize(Vec3(std::cos(radians), 0.0f, -std::sin(radians))) * (DegreesPerSecond >= 0.0f ? 1.0f : -1.0f);
  GetTransform().SetPositionAndRotation(Center + offset, VecMath::LookRotation(heading, Vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace sk
