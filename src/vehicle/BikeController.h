#pragma once
// The two-wheeler: a car (engine, gearbox, brakes and steering as a car's) that also holds
// itself upright and leans into its turns by setting its own roll rate, lets the rider shift
// the centre of mass forwards or backwards on the ground and pitch and yaw the bike in the air,
// is pushed gently backwards instead of driven in reverse, notices when it crashes and turns
// its handlebar and forks with the steering and the suspension.
//
//            Handlebar (turns about its up axis with the steering)
//              └ FrontFork (slides with the front suspension)
//                  └ front wheel visual (spun by its BikeWheel)
//   RearForkParent (the swing-arm pivot)
//     └ RearFork (turns to point at the rear wheel)
//         └ rear wheel visual
//
// Wheels[0] is the front wheel, Wheels[1] the rear one; both are BikeWheels.
//
// Physics step: the car's step, then the velocity change and the crash test, the lean, the
// rider's weight and the in-air rates, the pushed reverse and the new angular velocity. A
// crash blocks the driver (the throttle does nothing) until the bike is reset.
#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

class BikeController : public CarController {
 public:
  // --- authored ------------------------------------------------------------------------------
  ::BikeConfig Bike;
  // The visual handlebar (with the front fork below it), the front fork, the swing-arm pivot
  // (created at the swing arm when not given) and the swing arm.
  sk::Ref<sk::Transform> Handlebar;
  sk::Ref<sk::Transform> FrontFork;
  sk::Ref<sk::Transform> RearForkParent;
  sk::Ref<sk::Transform> RearFork;
  // Centres of mass with the rider leaning fully forwards and fully back (their positions
  // relative to their parents, like COM's).
  sk::Ref<sk::Transform> FrontComPosition;
  sk::Ref<sk::Transform> RearComPosition;

  // Raised when the bike crashes.
  sk::Event<> OnCrashAction;

  // --- state ---------------------------------------------------------------------------------
  // Crashed: the driver is ignored until ResetVehicle.
  bool InCrash = false;
  // The visuals' authored poses: the handlebar's local rotation, the front fork's local
  // position, and the correction that makes the swing arm's authored pose its rest pose.
  sk::Quat HandlebarAwakeRotation{1.0f, 0.0f, 0.0f, 0.0f};
  sk::Vec3 FrontForkAwakePosition{0.0f};
  sk::Quat RearForkAwakeLockRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // The previous step's velocity in the bike's frame (m/s).
  sk::Vec3 PrevVelocity{0.0f};
  // Pitch and yaw rates the rider adds in the air (rad/s).
  float AdditionalPitchAngular = 0.0f;
  float AdditionalYawAngular = 0.0f;

  // --- readings ------------------------------------------------------------------------------
  Wheel* FrontWheel() const { return WheelAt(0); }
  Wheel* RearWheel() const { return WheelAt(1); }
  // Lean now (degrees): the angle of the bike's right side above the level, positive leaning
  // left (the roll measure of the lean control).
  float Roll() const;
  // The lean the bike is steering for now (degrees, same sense).
  float TargetRoll() const { return targetRoll_; }

  // --- operations and moments ----------------------------------------------------------------
  // The car's reset, then riding again: no crash, the driver back, no remembered velocity.
  void ResetVehicle() override;
  // The car's creation, then the swing-arm pivot and the visuals' authored poses.
  void Awake() override;
  void FixedUpdate() override;
  // Handlebar and forks, while the bike is on screen.
  void LateUpdate() override;

  static void Reflect(sk::Reflector<BikeController>& r);

 private:
  Wheel* WheelAt(size_t index) const { return index < Wheels.size() ? Wheels[index].Get() : nullptr; }
  void CreateRearForkParent();
  // Enters the crash when the velocity changed too much or the bike rolls back too fast.
  bool CheckCrash(const sk::Vec3& velocity, const sk::Vec3& change);
  // The rider's weight on the ground and the in-air rates.
  void UpdateRider();
  void UpdateReverse(float dt);
  void UpdateAngularVelocity();
  // The centre of mass at a body-local position.
  void SetCenterOfMass(const sk::Vec3& local);

  float targetRoll_ = 0.0f;
};
