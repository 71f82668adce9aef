#pragma once
// A scene object that is driven on and knows which surface lies at a point of it: a road mesh
// of one surface, or a painted terrain. GroundDetection finds it from a wheel's hit collider.
#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "vehicle/GroundConfig.h"

class IGroundEntity : public sk::Component {
 public:
  // The surface at a world position on this entity; null when it has none to offer. The
  // pointer is the entity's own asset, valid for the call; keep it in an sk::Ref.
  virtual GroundConfig* GetGroundConfig(const sk::Vec3& position) = 0;

  static void Reflect(sk::Reflector<IGroundEntity>&) {}
};
