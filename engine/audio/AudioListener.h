#pragma once
// The ears of the scene: the audio module places the device's listener on this object every
// frame (world position, forward and up axes, velocity from its motion).
//
// One listener is heard at a time: the one enabled most recently among those still enabled,
// so enabling the listener of a newly chosen car or camera takes over, and disabling it
// hands back to the one before. Enabling a second listener while another is enabled is
// written to the log as information, since it usually means one was forgotten.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class AudioListener : public Component {
 public:
  static void Reflect(Reflector<AudioListener>&) {}

  // True when this is the listener the module places.
  bool IsActiveListener() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sk
