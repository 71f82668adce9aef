#pragma once
// The finish approach's cinematic. When the goal's trigger asks for it (the class-wide
// On_trigger_collision::Camera_path_OnOff_var), the cinematic camera is shown, the car's
// "CameraPath" anchor is left behind where it is (it no longer travels with the car), and the
// game runs at time scale 0.3 for 2 s of game time (about 6.7 s of real time).
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class Camera_path_On_Off : public sk::Component {
 public:
  static constexpr int CarNames = 14;  // "Car_0" to "Car_13" are looked for
  static constexpr float SlowMotionScale = 0.3f;
  static constexpr float SlowMotionSeconds = 2.0f;

  // The cinematic camera's object.
  sk::Ref<sk::GameObject> Camera_path;

  // Back to normal time; the cinematic camera goes.
  void Disable_Camera_path();

  void Update() override;

  static void Reflect(sk::Reflector<Camera_path_On_Off>& r);
};
