/*
 * Advances the object each frame along its current forward axis, scaled by frame time so the speed
 * stays constant.
 */
#include "scenery/Move_Car.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

void Move_Car::Update() {
  sk::Transform& transform = GetTransform();
  transform.Translate(transform.Forward() * (MetresPerSecond * sk::Engine::Clock().DeltaTime()), true);
}

void Move_Car::Reflect(sk::Reflector<Move_Car>&) {}

SK_REGISTER_TYPE(Move_Car);
