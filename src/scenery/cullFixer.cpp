#include "scenery/cullFixer.h"

#include "engine/render/Camera.h"

void cullFixer::Start() {
  if (sk::Camera* camera = sk::Camera::Main()) originalValue = camera->FieldOfView;
}

void cullFixer::OnPreCull() {
  sk::Camera* camera = sk::Camera::Main();
  if (!camera) return;
  // The real view is taken again each frame, so a field of view the camera rig changed since
  // start (a speed zoom) is the one drawn, not the one of the first frame.
  originalValue = camera->FieldOfView;
  camera->FieldOfView = CullingFieldOfView;
}

void cullFixer::OnPreRender() {
  if (sk::Camera* camera = sk::Camera::Main()) camera->FieldOfView = originalValue;
}

void cullFixer::Reflect(sk::Reflector<cullFixer>& r) { r.Field("originalValue", &cullFixer::originalValue); }

SK_REGISTER_TYPE(cullFixer);
