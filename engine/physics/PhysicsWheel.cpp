#include "engine/physics/PhysicsWheel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(PhysicsWheel);

void PhysicsWheel::Reflect(Reflector<PhysicsWheel>& r) {
  r.Field("Mass", &PhysicsWheel::Mass, sk::Positive().UpTo(1e5));
  r.Field("Radius", &PhysicsWheel::Radius, sk::Positive().UpTo(100));
  r.Field("WheelDampingRate", &PhysicsWheel::WheelDampingRate, sk::Range(0, 1e5));
  r.Field("SuspensionDistance", &PhysicsWheel::SuspensionDistance, sk::Range(0, 10));
  r.Field("ForceAppPointDistance", &PhysicsWheel::ForceAppPointDistance, sk::Range(-10, 10));
  r.Field("Center", &PhysicsWheel::Center, sk::Range(-1e3, 1e3));
  r.Field("SuspensionSpring", &PhysicsWheel::SuspensionSpring);
  r.Field("ForwardFriction", &PhysicsWheel::ForwardFriction);
  r.Field("SidewaysFriction", &PhysicsWheel::SidewaysFriction);
  r.Field("MotorTorque", &PhysicsWheel::MotorTorque, sk::Range(-1e7, 1e7));
  r.Field("BrakeTorque", &PhysicsWheel::BrakeTorque, sk::Range(0, 1e8));
  r.Field("SteerAngle", &PhysicsWheel::SteerAngle, sk::Range(-180, 180));
}

PhysicsWheel::PhysicsWheel() = default;

PhysicsWheel::~PhysicsWheel() {
  if (world_) world_->RemoveWheel(this);
}

void PhysicsWheel::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->AddWheel(this);
}

void PhysicsWheel::OnFieldsEdited() {
  if (body_) body_->WakeUp();
}

void PhysicsWheel::OnDisable() {
  if (world_) world_->RemoveWheel(this);
  grounded_ = false;
}

float PhysicsWheel::Rpm() const { return angularVelocity_ * 60.0f / (2.0f * Mathf::Pi); }

bool PhysicsWheel::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void PhysicsWheel::GetWorldPose(Vec3& position, Quat& rotation) const {
  // From the transforms as they are now, so the pose follows the body between steps too.
  const Transform& wheel = GetTransform();
  const Quat frame = body_ ? body_->GetTransform().Rotation() : wheel.Rotation();
  const float extension = std::clamp(SuspensionDistance - compression_, 0.0f, std::max(SuspensionDistance, 0.0f));
  position = wheel.TransformPoint(Center) - (frame * Vec3(0.0f, 1.0f, 0.0f)) * extension;
  rotation = glm::normalize(frame * VecMath::AngleAxis(SteerAngle, VecMath::Up) *
                            VecMath::AngleAxis(spinAngle_, VecMath::Right));
}

void PhysicsWheel::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  // Kept on the wheel too, so a wheel not yet placed on its body passes it on when it is.
  hasSubsteps_ = true;
  substepSpeed_ = speedThreshold;
  substepsBelow_ = std::max(stepsBelow, 1);
  substepsAbove_ = std::max(stepsAbove, 1);
  if (world_) world_->Flush();
  if (body_) {
    body_->substepSpeed_ = substepSpeed_;
    body_->substepsBelow_ = substepsBelow_;
    body_->substepsAbove_ = substepsAbove_;
  }
}

}  // namespace sk
