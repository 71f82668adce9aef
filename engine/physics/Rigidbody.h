#pragma once
// Rigidbody: puts its object under the physics. The colliders on the object and on its
// descendants without a body of their own form its shape; their volumes share out its mass and
// place the centre of mass and the inertia, unless the centre of mass is set. While the object
// is inactive the body is out of the world; it comes back where the object then is.
//
// Units: kilograms, metres, seconds; angular velocities in radians per second about world
// axes; torques in N·m. Moving the object's transform from game code teleports the body
// (velocities are kept); the physics writes the pose back to the transform after every step.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Types.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class btRigidBody;
class btCompoundShape;

namespace sk {

class Collider;
class PhysicsWorld;
class PhysicsWheel;

// How AddForce and AddTorque read their argument.
enum class ForceMode {
  Force,           // N (N·m): spread over the next physics step, scaled by mass (inertia)
  Acceleration,    // m/s² (rad/s²): over the next step, whatever the mass
  Impulse,         // N·s (N·m·s): at once, scaled by mass (inertia)
  VelocityChange,  // m/s (rad/s): at once, whatever the mass
};

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// Axes a body may not move along or turn about (world axes); combine with |.
enum RigidbodyConstraints : int {
  FreezeNone = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

template <>
struct EnumNames<ForceMode> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, ForceMode> Names[] = {{"Force", ForceMode::Force},
                                                                {"Acceleration", ForceMode::Acceleration},
                                                                {"Impulse", ForceMode::Impulse},
                                                                {"VelocityChange", ForceMode::VelocityChange}};
};
template <>
struct EnumNames<RigidbodyInterpolation> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, RigidbodyInterpolation> Names[] = {
      {"None", RigidbodyInterpolation::None},
      {"Interpolate", RigidbodyInterpolation::Interpolate},
      {"Extrapolate", RigidbodyInterpolation::Extrapolate}};
};

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // --- settings (the reflected fields) ---------------------------------------------------
  float Mass() const { return mass_; }
  void SetMass(float kilograms);  // at least 1e-7
  // Linear drag per second: without other forces the speed falls as exp(-Drag * t).
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // A kinematic body is moved by game code (MovePosition/MoveRotation or its transform),
  // pushes dynamic bodies and is pushed by nothing.
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  // Stored for the renderer; the physics itself always steps at the fixed step.
  RigidbodyInterpolation Interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation interpolation) { interpolation_ = interpolation; }
  int Constraints() const { return constraints_; }
  void SetConstraints(int constraints);

  // --- mass distribution -------------------------------------------------------------------
  // Centre of mass in the object's local frame (its scale ignored), metres from its origin.
  // Automatic (from the colliders' volumes) until set.
  Vec3 CenterOfMass() const;
  void SetCenterOfMass(const Vec3& local);
  void ResetCenterOfMass();
  bool HasAutomaticCenterOfMass() const { return !centerOfMass_.has_value(); }
  Vec3 WorldCenterOfMass() const;
  // Principal moments of inertia (kg·m²) and the rotation of their axes from the object's frame.
  Vec3 InertiaTensor() const;
  Quat InertiaTensorRotation() const;

  // --- state ---------------------------------------------------------------------------------
  // Pose of the object as the physics has it (equal to the transform after a step).
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& velocity);
  Vec3 AngularVelocity() const;  // rad/s, world axes
  void SetAngularVelocity(const Vec3& radiansPerSecond);
  // Velocity of the body's material at a world point (m/s).
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;
  Vec3 GetRelativePointVelocity(const Vec3& localPoint) const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);

  // Kinematic moves: the body travels to the pose during the next step, with the velocity that
  // takes, so it carries what rests on it. On a dynamic body they teleport.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // The physics wheels under this body, in creation order.
  const std::vector<PhysicsWheel*>& Wheels() const { return wheels_; }
  bool InWorld() const { return inWorld_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Mass, drag and the flags set by the inspector reach the physics body, woken if asleep.
  void OnFieldsEdited() override;

  static void Reflect(Reflector<Rigidbody>& r);

 private:
  friend class PhysicsWorld;
  friend class Collider;
  friend class PhysicsWheel;
  friend class ContactReporter;
  friend class WheelSolver;

  // Rebuilds the compound and the mass properties from the attached colliders.
  void RebuildShape();
  void ApplyMassProperties();
  void ApplySettings();

  // Object pose <-> pose of Bullet's body (whose frame sits at the centre of mass).
  void PushPoseFromTransform(bool keepKinematicVelocity);
  void PullPoseToTransform();
  void EnsureFlushed() const;

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  int constraints_ = FreezeNone;
  std::optional<Vec3> centerOfMass_;

  // Physics state.
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btRigidBody> body_;
  std::vector<Collider*> colliders_;  // in the compound, index-aligned with its children
  std::vector<Collider*> followers_;  // triggers riding on the body as objects of their own
  std::vector<PhysicsWheel*> wheels_;
  Vec3 localCom_{0.0f};                     // centre of mass in the object's frame
  Quat principal_{1.0f, 0.0f, 0.0f, 0.0f};  // inertia axes in the object's frame
  Vec3 inertia_{1.0f};
  bool inWorld_ = false;
  bool shapeDirty_ = true;
  bool pending_ = false;
  bool nested_ = false;
  int builtLayer_ = 0;  // has a body among its ancestors: its pose is written after theirs
  uint64_t recordedChange_ = ~0ull;
  uint64_t frameVersion_ = 0;  // changes when the centre-of-mass frame moves (joints rebuild)
  std::optional<Vec3> movePosition_;
  std::optional<Quat> moveRotation_;
  // Velocities just before the solver ran, for collision reports.
  Vec3 preVelocity_{0.0f}, preAngularVelocity_{0.0f}, preCom_{0.0f};
  // Vehicle sub-steps (PhysicsWheel::ConfigureVehicleSubsteps).
  float substepSpeed_ = 5.0f;
  int substepsBelow_ = 8;
  int substepsAbove_ = 4;
};

}  // namespace sk
