/*
 * Moves a rigid body back and forth between two points. Start turns the authored points into world
 * positions and makes the end point the first target; FixedUpdate then swaps targets on arrival
 * and advances one step. Start has to run first, as it fills RB and the world points.
 */
#include "scenery/MoveRB.h"

#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

void MoveRB::Start() {
  // Resolved once, so a parent that moves later does not carry the route with it.
  if (sk::Transform* parent = GetTransform().Parent()) {
    GlobalStartPosition = parent->TransformPoint(StartPosition);
    GlobalEndPosition = parent->TransformPoint(EndPosition);
  } else {
    GlobalStartPosition = StartPosition;
    GlobalEndPosition = EndPosition;
  }
  RB = GetComponent<sk::Rigidbody>();
  if (!RB) {
    // Nothing to move: the component keeps out of the physics steps.
    sk::Log::Error("[{0}] MoveRB without Rigidbody", Name());
    SetEnabled(false);
    return;
  }
  RB->MovePosition(GlobalStartPosition);
  TargetPosition = GlobalEndPosition;
}

void MoveRB::FixedUpdate() {
  if (!RB) return;
  const sk::Vec3 position = RB->Position();
  if (sk::VecMath::Approximately(position, TargetPosition))
    TargetPosition =
        sk::VecMath::Approximately(TargetPosition, GlobalStartPosition) ? GlobalEndPosition : GlobalStartPosition;
  const float step = sk::Engine::Clock().FixedDeltaTime() * Speed;
  // At 10 m/s and a 0.02 s step the body advances 0.2 m. MoveTowards stops at the target instead
  // of passing it, which lets the arrival test above succeed on a later step.
  const sk::Vec3 next = sk::VecMath::MoveTowards(position, TargetPosition, step);
  if (UseRBMovePosition)
    RB->MovePosition(next);
  else
    GetTransform().SetPosition(next);
}

void MoveRB::Reflect(sk::Reflector<MoveRB>& r) {
  r.Field("StartPosition", &MoveRB::StartPosition);
  r.Field("EndPosition", &MoveRB::EndPosition);
  r.Field("Speed", &MoveRB::Speed);
  r.Field("UseRBMovePosition", &MoveRB::UseRBMovePosition);
  r.Field("GlobalStartPosition", &MoveRB::GlobalStartPosition);
  r.Field("GlobalEndPosition", &MoveRB::GlobalEndPosition);
  r.Field("TargetPosition", &MoveRB::TargetPosition);
  r.Field("RB", &MoveRB::RB);
}

SK_REGISTER_TYPE(MoveRB);
