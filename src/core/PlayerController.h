#pragma once
// The root of the player rig. Binding it to a vehicle binds the rig's parts listed in
// InitializeObjects (the driver input, the camera, the dashboard) to the same vehicle; a rig
// that gets no vehicle logs the error and removes itself, whole.
#include <vector>

#include "core/InitializePlayer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class PlayerController : public InitializePlayer {
 public:
  // The rig's parts bound with it, in this order.
  std::vector<sk::Ref<InitializePlayer>> InitializeObjects;

  // Binds the vehicle, then each part. Without a vehicle the rig's object is destroyed and the
  // parts are left alone.
  bool Initialize(VehicleController* vehicle) override;

  static void Reflect(sk::Reflector<PlayerController>& r);
};
