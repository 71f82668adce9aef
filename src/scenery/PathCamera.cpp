/*
 * Looks up the driven car and its anchor each time the component is enabled, then takes the
 * anchor's position and aims at the car every late update.
 */
#include "scenery/PathCamera.h"

#include "game/LevelCars.h"
#include "scenery/Camera_path_On_Off.h"

void PathCamera::OnEnable() {
  const int driven = LevelCars::DrivenCar(Camera_path_On_Off::CarNames);
  car_ = driven >= 0 ? LevelCars::ActiveCar(driven) : nullptr;
  // The path lookup needs the anchor to be still under the car; the kept reference serves after it
  // is detached.
  anchor_ = car_ ? sk::GameObject::Find(LevelCars::CarName(driven) + "/CameraPath") : nullptr;
  LateUpdate();
}

void PathCamera::LateUpdate() {
  sk::Transform& own = GetGameObject().GetTransform();
  if (anchor_) own.SetPosition(anchor_->GetTransform().Position());
  if (car_ && car_->ActiveInHierarchy()) own.LookAt(car_->GetTransform().Position() + sk::Vec3(0.0f, LookHeight, 0.0f));
}

void PathCamera::Reflect(sk::Reflector<PathCamera>& r) { r.Field("LookHeight", &PathCamera::LookHeight); }

SK_REGISTER_TYPE(PathCamera);
