/*
 * Switches the assigned object off once at start; a later activation by other code stands, since
 * nothing here repeats it.
 */
#include "scenery/Camera_path_Enabled_disabled.h"

void Camera_path_Enabled_disabled::Start() {
  if (Camera_path_object) Camera_path_object->SetActive(false);
}

void Camera_path_Enabled_disabled::Reflect(sk::Reflector<Camera_path_Enabled_disabled>& r) {
  r.Field("Camera_path_object", &Camera_path_Enabled_disabled::Camera_path_object);
}

SK_REGISTER_TYPE(Camera_path_Enabled_disabled);
