#pragma once
// The physics step of the wheels of one body: casts each suspension ray once, then integrates
// the body's forces, the suspensions, the tyres and the wheels' spin over the vehicle's
// sub-steps, wheel after wheel, on a private copy of the body's velocities (PhysicsWheel.h
// describes the model). Internal to the physics module.
#include <vector>

#include "engine/core/Types.h"
#include "engine/physics/WheelFrictionCurve.h"

class btRigidBody;
struct btDbvtProxy;

namespace sk {

class PhysicsWorld;
class PhysicsWheel;
class Rigidbody;
class Collider;

class WheelSolver {
 public:
  // Runs one physics step of dt seconds for the body's wheels. The sub-steps see gravity and the
  // body's forces act; the body is left with the velocity the wheels gave it less that pull,
  // which Bullet's solver adds back itself. Returns false when the body was left alone (asleep
  // with unchanged commands).
  bool Run(PhysicsWorld& world, Rigidbody& body, float dt);

 private:
  // A friction curve with its divisions done once per step.
  struct Curve {
    float Extremum = 1, ExtremumValue = 0, Asymptote = 1, AsymptoteValue = 0;
    float InverseExtremum = 1, InverseSpan = 0;
    float Grip = 0;  // Stiffness
    float Peak = 0;  // largest value × Stiffness
    void Prepare(const WheelFrictionCurve& curve);
    float Value(float slip) const;  // × Stiffness
  };

  struct Contact {
    PhysicsWheel* Wheel = nullptr;
    // The suspension ray: from the wheel's mount down the body's up axis by travel and radius.
    Vec3 RayFrom{0.0f}, RayTo{0.0f};
    bool Grounded = false;
    bool Bottomed = false;
    Vec3 Up{0.0f}, Normal{0.0f}, Forward{0.0f}, Side{0.0f};
    Vec3 Point{0.0f}, Relative{0.0f};  // contact point, and from the centre of mass
    // Per unit impulse at the force point along normal, forward and side: the body's change of
    // linear and angular velocity, the contact's change of velocity, and that change along the
    // same direction.
    Vec3 MoveNormal{0.0f}, MoveForward{0.0f}, MoveSide{0.0f};
    Vec3 TurnNormal{0.0f}, TurnForward{0.0f}, TurnSide{0.0f};
    Vec3 ShiftNormal{0.0f};
    float ResponseNormal = 0, ResponseForward = 0, ResponseSide = 0;
    // Impulse per unit of slide speed: stopping the body's slide along forward and side, and
    // bringing a free wheel and the ground to the same speed.
    float InverseForward = 0, InverseSide = 0, InverseRolling = 0;
    Vec3 GroundVelocity{0.0f};
    btRigidBody* Ground = nullptr;  // a moving body under the wheel, which takes the reaction
    Vec3 GroundRelative{0.0f};
    Vec3 Reaction{0.0f};
    Collider* HitCollider = nullptr;
    float Spring = 0.0f;  // spring force from this step's compression, N (may be negative)
    float Damper = 0.0f;
    float Compression = 0.0f;
    float Radius = 0.35f;
    float Inertia = 1.0f, InverseInertia = 1.0f;
    float MotorImpulse = 0.0f, BrakeImpulse = 0.0f;  // per sub-step
    float Damping = 1.0f;                            // spin kept per sub-step
    Curve ForwardCurve, SideCurve;
    float Omega = 0.0f;   // spin during the sub-steps
    float Turned = 0.0f;  // radians turned this step
    float NormalSum = 0.0f;
    float ForwardSlip = 0.0f, SidewaysSlip = 0.0f;
  };

  // The leaves of the broadphase near all of the body's suspension rays, gathered by one box
  // query; false when the broadphase is not a dynamic tree (each ray then walks it itself).
  bool GatherNearRays(PhysicsWorld& world);
  void Cast(PhysicsWorld& world, Rigidbody& body, Contact& contact, bool gathered);
  void Prepare(Contact& contact, float h);
  void SubStep(Contact& contact, float h, bool last);
  void Spin(Contact& contact, float h);
  void ComputeSprungMasses(Rigidbody& body);

  // The body's state during the sub-steps.
  Vec3 velocity_{0.0f}, angular_{0.0f}, com_{0.0f};
  Vec3 linearFactor_{1.0f}, angularFactor_{1.0f};
  float invMass_ = 0.0f;
  glm::mat3 invInertia_{0.0f};
  std::vector<Contact> contacts_;
  // Working room of ComputeSprungMasses and GatherNearRays, kept between steps.
  std::vector<float> wheelX_, wheelZ_, share_;
  std::vector<const btDbvtProxy*> nearRays_;
};

}  // namespace sk
