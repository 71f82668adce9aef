/*
 * Polls a class-wide request flag each frame and, when it is 1, starts a slow-motion shot that a
 * delayed call ends. The flag is shared with On_trigger_collision, not held per instance.
 */
#include "scenery/Camera_path_On_Off.h"

#include "engine/scene/Engine.h"
#include "game/LevelCars.h"
#include "game/On_trigger_collision.h"

void Camera_path_On_Off::Update() {
  if (On_trigger_collision::Camera_path_OnOff_var != 1) return;
  // Cleared before the work, so one request starts one shot instead of one per frame.
  On_trigger_collision::Camera_path_OnOff_var = 0;
  if (Camera_path) Camera_path->SetActive(true);
  // Only the car the player drives, when there is one: a car left behind keeps its path.
  const int driven = LevelCars::DrivenCar(CarNames);
  for (int i = 0; i < CarNames; ++i) {
    // With a driven car only its index passes; with none (a negative index) every active car does.
    if (driven >= 0 ? i != driven : !LevelCars::ActiveCar(i)) continue;
    if (sk::GameObject* path = sk::GameObject::Find(LevelCars::CarName(i) + "/CameraPath"))
      path->GetTransform().SetParent(nullptr, true);
    Invoke([this] { Disable_Camera_path(); }, SlowMotionSeconds);
    sk::Engine::Clock().SetTimeScale(SlowMotionScale);
  }
}

void Camera_path_On_Off::Disable_Camera_path() {
  sk::Engine::Clock().SetTimeScale(1.0f);
  if (Camera_path) Camera_path->SetActive(false);
}

void Camera_path_On_Off::Reflect(sk::Reflector<Camera_path_On_Off>& r) {
  r.Field("Camera_path", &Camera_path_On_Off::Camera_path);
}

SK_REGISTER_TYPE(Camera_path_On_Off);
