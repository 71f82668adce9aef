#pragma once
// A rigid body that shuttles between two points at a steady speed (a lift, a sliding gate, a
// barrier on a rail). The points are given relative to the parent, when there is one, and
// fixed in the world at start; every physics step the body moves straight toward the current
// target and turns back on reaching it.
#include "engine/core/Types.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class MoveRB : public sk::Component {
 public:
  // Metres, in the parent's space (scale included) or the world's without a parent.
  sk::Vec3 StartPosition{0.0f};
  sk::Vec3 EndPosition{0.0f};
  float Speed = 10.0f;  // metres per second
  // Moved by the physics engine's kinematic move (it carries what rests on the body); else
  // the position is set directly.
  bool UseRBMovePosition = false;

  // Worked out at start.
  sk::Vec3 GlobalStartPosition{0.0f};
  sk::Vec3 GlobalEndPosition{0.0f};
  sk::Vec3 TargetPosition{0.0f};
  sk::Ref<sk::Rigidbody> RB;

  void Start() override;
  void FixedUpdate() override;

  static void Reflect(sk::Reflector<MoveRB>& r);
};
