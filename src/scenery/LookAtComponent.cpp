/*
 * Re-aims the object each frame at the target's current position; without a target its rotation is
 * left alone.
 */
#include "scenery/LookAtComponent.h"

void LookAtComponent::Update() {
  if (!LookAtTransform) return;
  GetTransform().LookAt(LookAtTransform->Position(), Directions[UpWorld]);
}

void LookAtComponent::Reflect(sk::Reflector<LookAtComponent>& r) {
  r.Field("LookAtTransform", &LookAtComponent::LookAtTransform);
  r.Field("UpWorld", &LookAtComponent::UpWorld);
}

SK_REGISTER_TYPE(LookAtComponent);
