#pragma once
// PhysicsWheel: a wheel with suspension and tyre on an object below a Rigidbody (the vehicle).
//
// Suspension. The mount is the wheel object's position (plus Center). Every physics step a ray
// is cast from the mount along the body's down axis, SuspensionDistance + Radius long. The
// wheel's centre can travel from the mount (fully compressed) down to SuspensionDistance below
// it (fully extended). The spring is relaxed at TargetPosition (0 = fully extended, 1 = fully
// compressed); a static load W therefore compresses it W / Spring beyond that point. Spring and
// damper push the body away from the ground along the contact normal and never pull. At full
// compression a bump stop takes up whatever speed of approach is left.
//
// Tyre. The rolling direction is the body's forward turned by SteerAngle about its up, laid
// onto the ground; sideways is its right. Per direction the grip is
//   curve(|slip|) × curve.Stiffness × wheel load,
// acting against the slip; the two together are kept inside the ellipse of their peaks (the
// friction circle). No force ever reverses the slide it opposes within a sub-step, and below
// about 1 m/s the grip is the static friction of the curve's peak, so a braked car stands still
// on a slope instead of creeping.
//
// Slips, both signed and dimensionless:
//   ForwardSlip  = (ground speed − wheel surface speed) / max(|ground speed|, |wheel surface
//                  speed|, 1 m/s); ground speed is the contact's speed along the rolling
//                  direction, wheel surface speed is angular velocity × Radius. Positive while the
//                  tyre turns slower than the ground passes (braking, a locked wheel reads 1),
//                  negative while it spins faster (wheelspin, a burnout from rest reads −1).
//   SidewaysSlip = the slip angle in radians, atan(sideways speed / max(|ground speed|, 1 m/s)),
//                  positive while the contact slides to the tyre's right.
// The defaults put the forward peak at 40 % slip and the sideways peak at about 11.5°.
//
// Spin. The wheel's inertia is ½ · Mass · Radius². Motor torque, brake torque and the tyre's
// reaction turn it; brake torque can hold the wheel still but never turns it backwards;
// WheelDampingRate (N·m·s per radian) slows it all the time, so a wheel in the air spins down.
//
// Sub-steps. The tyre and spin are integrated N times per physics step (N set for the whole
// vehicle by ConfigureVehicleSubsteps); the ray is cast once per step.
#include <cstdint>

#include "engine/core/Types.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class Rigidbody;
class PhysicsWorld;

class PhysicsWheel : public Component {
 public:
  PhysicsWheel();
  ~PhysicsWheel() override;

  // --- settings --------------------------------------------------------------------------------
  float Mass = 20.0f;                                     // kg, for the wheel's inertia
  float Radius = 0.35f;                                   // m
  float WheelDampingRate = 0.25f;                         // N·m·s per radian
  float SuspensionDistance = 0.3f;                        // m of travel
  float ForceAppPointDistance = 0.0f;                     // m above the contact point where the forces act
  Vec3 Center{0.0f};                                      // mount offset, local to the wheel's object
  JointSpring SuspensionSpring{35000.0f, 4500.0f, 0.5f};  // N/m, N·s/m, target fraction
  WheelFrictionCurve ForwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve SidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  // --- commands (read every physics step) ------------------------------------------------------
  float MotorTorque = 0.0f;  // N·m on the axle, positive drives forward
  float BrakeTorque = 0.0f;  // N·m, at least 0
  float SteerAngle = 0.0f;   // degrees about the body's up; positive turns towards the right

  // --- readings (as of the last physics step) --------------------------------------------------
  // Revolutions per minute, positive rolling forward.
  float Rpm() const;
  // Radians per second, positive rolling forward.
  float AngularVelocity() const { return angularVelocity_; }
  bool IsGrounded() const { return grounded_; }
  // The share of the body's mass this wheel carries at rest, from the wheels' layout around
  // the centre of mass (kg).
  float SprungMass() const { return sprungMass_; }
  // How far the suspension is compressed from full extension (m).
  float Compression() const { return compression_; }
  // Fills hit and returns true while grounded; false (hit untouched) in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // The wheel's centre on the suspension and its rotation with steering and spin.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  // The body the wheel belongs to (null until placed).
  Rigidbody* AttachedRigidbody() const { return body_; }

  // Sub-steps per physics step for all wheels of this wheel's body: stepsBelow while the body
  // is slower than speedThreshold (m/s), stepsAbove otherwise (each at least 1).
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

  void OnEnable() override;
  void OnDisable() override;
  // A spring, radius or curve set by the inspector: the body is woken to settle on it.
  void OnFieldsEdited() override;

  static void Reflect(Reflector<PhysicsWheel>& r);

 private:
  friend class PhysicsWorld;
  friend class WheelSolver;

  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;
  bool pending_ = false;
  bool warned_ = false;
  uint64_t recordedChange_ = 0;
  // State.
  float angularVelocity_ = 0.0f;
  float spinAngle_ = 0.0f;  // degrees, kept in [0, 360)
  bool grounded_ = false;
  float compression_ = 0.0f;
  float sprungMass_ = 0.0f;
  WheelHit hit_;
  bool hasSubsteps_ = false;
  float substepSpeed_ = 0.0f;
  int substepsBelow_ = 1, substepsAbove_ = 1;
  // Commands last seen, to wake a sleeping body when they change.
  float lastMotor_ = 0.0f, lastBrake_ = 0.0f, lastSteer_ = 0.0f;
};

}  // namespace sk
