#pragma once
// Sets the centre of mass of the rigid body on its object (props, detached parts), once
// before the first frame.
#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class SetCOMRB : public sk::Component {
 public:
  // Centre of mass in the body's local coordinates.
  sk::Vec3 ComPos{0.0f};

  // Without a rigid body: "[{0}.SetCOMRB] Without Rigidbody", and the component goes.
  void Start() override;

  static void Reflect(sk::Reflector<SetCOMRB>& r) { r.Field("ComPos", &SetCOMRB::ComPos); }
};
