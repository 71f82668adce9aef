/*
 * Balances the bike by writing the body's velocities directly instead of applying forces. The
 * car's step runs first and leaves the steering angle, gear and wheel torques; the bike's step
 * turns that angle into a target lean and writes the angular velocity last, once the rider's rates
 * are known. A crash, or a front or rear wheel that is absent or dead, ends the step early, so
 * nothing holds the bike upright then. LateUpdate poses the visuals separately, starting from the
 * rotations and positions stored in Awake.
 */
#include "vehicle/BikeController.h"

#include <algorithm>
#include <cmath>

#include "core/ActionExtentions.h"
#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

SK_REGISTER_TYPE(BikeController);

namespace {

// Zero counts as positive, so multiplying by the result can never wipe out a vector or an angle.
float Sign(float value) { return value < 0.0f ? -1.0f : 1.0f; }

// A wheel that is there and alive.
bool Works(const Wheel* wheel) { return wheel && !wheel->IsDead(); }

// Where the physics wheel's centre is now, in world space.
bool WheelCentre(const Wheel* wheel, sk::Vec3& position) {
  if (!wheel || !wheel->PhysicsWheel) return false;
  sk::Quat rotation;
  wheel->PhysicsWheel->GetWorldPose(position, rotation);
  return true;
}

}  // namespace

void BikeController::Reflect(sk::Reflector<BikeController>& r) {
  r.Base<CarController>();
  r.Field("Bike", &BikeController::Bike);
  r.Field("Handlebar", &BikeController::Handlebar);
  r.Field("FrontFork", &BikeController::FrontFork);
  r.Field("RearForkParent", &BikeController::RearForkParent);
  r.Field("RearFork", &BikeController::RearFork);
  r.Field("FrontComPosition", &BikeController::FrontComPosition);
  r.Field("RearComPosition", &BikeController::RearComPosition);
}

// --- creation ------------------------------------------------------------------------------------

void BikeController::Awake() {
  CarController::Awake();
  if (!RearForkParent) CreateRearForkParent();
  if (Handlebar) HandlebarAwakeRotation = Handlebar->LocalRotation();
  if (FrontFork) FrontForkAwakePosition = FrontFork->LocalPosition();
  const Wheel* rear = RearWheel();
  if (RearForkParent && rear) {
    const sk::Vec3 p = RearForkParent->InverseTransformPoint(rear->GetTransform().Position());
    sk::Vec3 euler = sk::VecMath::EulerAngles(sk::VecMath::LookRotation(-p));
    // With the wheel straight behind the pivot there is no yaw, so flipping the pitch gives the
    // inverse rotation: a pitch of -10 is stored as 10, and LateUpdate's product for the same
    // wheel position is no turn at all.
    euler.x = -euler.x;
    RearForkAwakeLockRotation = sk::VecMath::Euler(euler);
  }
}

void BikeController::CreateRearForkParent() {
  sk::Transform* fork = RearFork.Get();
  // Without a swing arm no pivot is made, and both Awake and LateUpdate then skip the rear fork.
  if (!fork) return;
  sk::GameObject* pivot = sk::GameObject::Create(fork->GetGameObject().Name + "_Parent", fork->Parent());
  sk::Transform& transform = pivot->GetTransform();
  transform.SetLocalPosition(fork->LocalPosition());
  transform.SetLocalRotation(sk::VecMath::Identity);
  fork->SetParent(&transform, true);
  RearForkParent = &transform;
}

// --- readings ------------------------------------------------------------------------------------

float BikeController::Roll() const {
  const sk::Transform& transform = GetTransform();
  const sk::Vec3 up = transform.Up();
  const sk::Vec3 right = transform.Right();
  sk::Vec3 forward = transform.Forward();
  forward.y = 0.0f;
  // Upside down, the flattened forward is reversed so that flatRight stays on the same side as
  // right: with the nose level, a roll of 170 degrees reads as 10. Angle has no sign, so the
  // height of right supplies it.
  forward *= Sign(up.y);
  const sk::Vec3 flatRight = sk::VecMath::Normalize(sk::VecMath::Cross(sk::VecMath::Up, forward));
  return sk::VecMath::Angle(flatRight, right) * Sign(right.y);
}

// --- reset ---------------------------------------------------------------------------------------

void BikeController::ResetVehicle() {
  CarController::ResetVehicle();
  // Both flags must go: InCrash stops the lean and the rider's control in FixedUpdate,
  // BlockControl cuts the pedals and steering in the car's step.
  InCrash = false;
  BlockControl = false;
  PrevVelocity = sk::Vec3(0.0f);
}

// --- physics step --------------------------------------------------------------------------------

void BikeController::FixedUpdate() {
  CarController::FixedUpdate();
  sk::Rigidbody* body = RB();
  if (!body) return;
  const float dt = sk::Engine::Clock().FixedDeltaTime();

  const sk::Vec3 velocity = GetTransform().InverseTransformDirection(body->Velocity());
  const sk::Vec3 change = PrevVelocity - velocity;
  // Stored before the early returns below, so the next step compares with this one even while the
  // bike is crashed or missing a wheel.
  PrevVelocity = velocity;

  if (InCrash || !Works(FrontWheel()) || !Works(RearWheel())) return;
  if (CheckCrash(velocity, change)) return;

  // The lean the steering asks for: the speed limit on steering is undone, so a bike leans as
  // far as its speed and the rider's hands say.
  const float limit = Steer.EnableSteerLimit ? Steer.SteerLimitCurve.Evaluate(CurrentSpeed()) : 1.0f;
  // Example: at 20 m/s with a limit of 0.5 and a MaxSteerAngle of 20, an angle of 10 gives 10 /
  // 0.5 / 20 = 1, full steering; the default curve at 20 × 1 then asks for -31 degrees.
  const float share =
      Steer.MaxSteerAngle != 0.0f && limit != 0.0f ? CurrentSteerAngle / limit / Steer.MaxSteerAngle : 0.0f;
  targetRoll_ = Bike.SpeedRollAngle.Evaluate(CurrentSpeed() * share);

  if (CarControl()) UpdateRider();
  if (CurrentGear() < 0) UpdateReverse(dt);
  UpdateAngularVelocity();
}

bool BikeController::CheckCrash(const sk::Vec3& velocity, const sk::Vec3& change) {
  const bool hit = sk::VecMath::SqrMagnitude(change) > Bike.MaxSqrGForceForCrash;
  const bool rollingBack = velocity.z < -Bike.MaxReverseSpeedForCrash && VehicleIsGrounded();
  if (!hit && !rollingBack) return false;
  // FixedUpdate skips this test while InCrash is set, so one crash raises the event once.
  InCrash = true;
  ActionExtentions::SafeInvoke(OnCrashAction);
  BlockControl = true;
  // UpdateRider no longer runs after a crash, so a shifted centre of mass would otherwise stay
  // where the rider left it.
  if (COM) SetCenterOfMass(COM->LocalPosition());
  return true;
}

void BikeController::UpdateRider() {
  const ICarControl* control = CarControl();
  const float pitch = control->Pitch();
  const Wheel* front = FrontWheel();
  // Depends on the front wheel alone, so the rider can also yaw the bike during a wheelie.
  AdditionalYawAngular = front && !front->IsGrounded() ? Bike.MaxYawAngularInAir * control->Horizontal() : 0.0f;

  if (VehicleIsGrounded()) {
    // Leaning forwards moves the weight to the front unless the front is already lower by the
    // full height difference (and the other way round), so the rider cannot tip the bike over.
    sk::Vec3 frontCentre(0.0f);
    sk::Vec3 rearCentre(0.0f);
    const bool both = WheelCentre(front, frontCentre) && WheelCentre(RearWheel(), rearCentre);
    const float range = Bike.MaxHeightDiffWheelsForChangeCom;
    // Positive when the front is higher. If a wheel centre is unknown, h is 0 and the rider's
    // shift applies in full.
    const float h = both && range > 0.0f ? (frontCentre.y - rearCentre.y) / range : 0.0f;
    const sk::Vec3 normal = COM ? COM->LocalPosition() : sk::Vec3(0.0f);
    sk::Vec3 com = normal;
    // Only the sign of pitch matters here. Leaning forwards with the front 0.4 m lower and a range
    // of 1 m gives a blend of 0.4, so 60% of the shift remains.
    if (pitch > 0.0f && FrontComPosition)
      com = sk::VecMath::Lerp(FrontComPosition->LocalPosition(), normal, sk::Mathf::Clamp(-h, 0.0f, 1.0f));
    else if (pitch < 0.0f && RearComPosition)
      com = sk::VecMath::Lerp(RearComPosition->LocalPosition(), normal, sk::Mathf::Clamp(h, 0.0f, 1.0f));
    if (COM || pitch != 0.0f) SetCenterOfMass(com);
    // Cleared on landing, or UpdateAngularVelocity would go on adding the last air rate.
    AdditionalPitchAngular = 0.0f;
  } else {
    AdditionalPitchAngular = Bike.MaxPitchAngularInAir * pitch;
  }
}

void BikeController::UpdateReverse(float dt) {
  // The rider pushes the bike back: no engine, a touch of torque to get the wheel rolling.
  Wheel* rear = RearWheel();
  // Replaces the torque the car's step has just set, so this must run after it.
  if (rear && rear->DriveWheel) rear->SetMotorTorque(rear->RPM() == 0.0f ? -0.001f : 0.0f);
  sk::Rigidbody* body = RB();
  const ICarControl* control = CarControl();
  const float pedal = control && !BlockControl ? std::clamp(control->BrakeReverse(), 0.0f, 1.0f) : 0.0f;
  sk::Transform& transform = GetTransform();
  sk::Vec3 local = transform.InverseTransformDirection(body->Velocity());
  // Changes speed by at most 5 m/s², so full pedal reaches 3 m/s from rest in 0.6 s. Sideways and
  // vertical motion are kept.
  local.z = sk::Mathf::MoveTowards(local.z, -pedal * Bike.TargetReverseSpeed, 5.0f * dt);
  body->SetVelocity(transform.TransformDirection(local));
}

void BikeController::UpdateAngularVelocity() {
  sk::Rigidbody* body = RB();
  sk::Transform& transform = GetTransform();
  sk::Vec3 local = transform.InverseTransformDirection(body->AngularVelocity());
  const float error = targetRoll_ - Roll();
  const float r = Bike.RollAngualrLimit.Evaluate(std::abs(error));
  local.x += AdditionalPitchAngular;
  // Pitch builds up over the steps, but roll is replaced: with the default curve an error of 20
  // degrees gives a limit of 2 and so 2 rad/s.
  local.z = sk::Mathf::Clamp(error, -r, r);
  sk::Vec3 world = transform.TransformDirection(local);
  world.y += AdditionalYawAngular;
  body->SetAngularVelocity(world);
}

void BikeController::SetCenterOfMass(const sk::Vec3& local) {
  if (sk::Rigidbody* body = RB()) body->SetCenterOfMass(local);
}

// --- late frame ----------------------------------------------------------------------------------

void BikeController::LateUpdate() {
  if (!VehicleIsVisible()) return;
  if (Handlebar)
    Handlebar->SetLocalRotation(HandlebarAwakeRotation * sk::VecMath::AngleAxis(CurrentSteerAngle, sk::VecMath::Up));

  sk::Vec3 centre(0.0f);
  const Wheel* front = FrontWheel();
  if (FrontFork && front && !front->IsDead() && WheelCentre(front, centre)) {
    // The offset is taken from the wheel's own transform, and half the remaining distance is
    // covered each frame: 8 cm off becomes 4, then 2.
    const sk::Vec3 p = front->GetTransform().InverseTransformPoint(centre);
    FrontFork->SetLocalPosition(sk::VecMath::Lerp(FrontFork->LocalPosition(), FrontForkAwakePosition + p, 0.5f));
  }
  const Wheel* rear = RearWheel();
  if (RearFork && RearForkParent && rear && !rear->IsDead() && WheelCentre(rear, centre)) {
    const sk::Vec3 p = RearForkParent->InverseTransformPoint(centre);
    const sk::Quat target = RearForkAwakeLockRotation * sk::VecMath::LookRotation(-p, sk::VecMath::Up);
    RearFork->SetLocalRotation(sk::VecMath::Nlerp(RearFork->LocalRotation(), target, 0.5f));
  }
}
