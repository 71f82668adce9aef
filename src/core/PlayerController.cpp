/*
 * Binds a player rig to a vehicle through the base, then passes the same vehicle to the listed
 * parts.
 */
#include "core/PlayerController.h"

#include "engine/scene/GameObject.h"

bool PlayerController::Initialize(VehicleController* vehicle) {
  if (!InitializePlayer::Initialize(vehicle)) {
    sk::GameObject::Destroy(&GetGameObject());
    return false;
  }
  // A part's result is ignored, so one that fails stops neither the others nor the rig.
  for (const sk::Ref<InitializePlayer>& part : InitializeObjects) {
    // A rig listing itself would bind itself forever.
    if (part && part.Get() != this) part->Initialize(vehicle);
  }
  return true;
}

void PlayerController::Reflect(sk::Reflector<PlayerController>& r) {
  r.Base<InitializePlayer>();
  r.Field("InitializeObjects", &PlayerController::InitializeObjects);
}

SK_REGISTER_TYPE(PlayerController);
