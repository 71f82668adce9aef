/*
 * Passes ComPos to the rigid body in Start; without a body it logs the object's name and removes
 * only this component.
 */
#include "vehicle/SetCOMRB.h"

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

SK_REGISTER_TYPE(SetCOMRB);

void SetCOMRB::Start() {
  if (auto* body = GetComponent<sk::Rigidbody>()) {
    body->SetCenterOfMass(ComPos);
    return;
  }
  sk::Log::Error("[{0}.SetCOMRB] Without Rigidbody", GetGameObject().Name);
  sk::GameObject::Destroy(this);
}
