/*
 * Turns the object a little each frame, scaled by frame time.
 */
#include "scenery/Rotator.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

void Rotator::Update() {
  const float degrees = rotationSpeed * sk::Engine::Clock().DeltaTime();
  sk::Vec3 turn(0.0f);
  // The enum value is used as the component index (0 is x, 1 is y, 2 is z), so its numbering
  // matters.
  turn[static_cast<int>(directionRotation)] = degrees;
  GetGameObject().GetTransform().Rotate(turn);
}

void Rotator::Reflect(sk::Reflector<Rotator>& r) {
  r.Field("directionRotation", &Rotator::directionRotation);
  r.Field("rotationSpeed", &Rotator::rotationSpeed);
}

SK_REGISTER_TYPE(Rotator);
