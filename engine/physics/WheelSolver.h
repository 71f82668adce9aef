#pragma once
// The physics step of the wheels of one body: casts each suspension ray once, then integrates
// the body's forces, the suspensions, the tyres and the wheels' spin over the vehicle's
// sub-steps, wheel after wheel, on a private copy of the body's velocities (PhysicsWheel.h
// describes the model). Internal to the physics module.
#include <vector>

#include "engine/core/Types.h"

class btRigidBody;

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
  struct Contact {
    PhysicsWheel* Wheel = nullptr;
    bool Grounded = false;
    bool Bottomed = false;
    Vec3 Up{0.0f}, Normal{0.0f}, Forward{0.0f}, Side{0.0f};
    Vec3 Point{0.0f}, Relative{0.0f};           // contact point, and from the centre of mass
    Vec3 TurnNormal{0.0f}, TurnForward{0.0f}, TurnSide{0.0f};  // angular response per unit impulse
    float ResponseNormal = 0, ResponseForward = 0, ResponseSide = 0;  // contact speed per unit impulse
    Vec3 GroundVelocity{0.0f};
    btRigidBody* Ground = nullptr;  // a moving body under the wheel, which takes the reaction
    Vec3 GroundRelative{0.0f};
    Vec3 Reaction{0.0f};
    Collider* HitCollider = nullptr;
    float Spring = 0.0f;  // spring force from this step's compression, N (may be negative)
    float Compression = 0.0f;
    float Inertia = 1.0f;
    float NormalSum = 0.0f;
    float ForwardSlip = 0.0f, SidewaysSlip = 0.0f;
  };

  void Cast(PhysicsWorld& world, Rigidbody& body, Contact& contact);
  void SubStep(Contact& contact, float h);
  void Spin(Contact& contact, float h);
  void ComputeSprungMasses(Rigidbody& body);

  // The body's state during the sub-steps.
  Vec3 velocity_{0.0f}, angular_{0.0f}, com_{0.0f};
  Vec3 linearFactor_{1.0f}, angularFactor_{1.0f};
  float invMass_ = 0.0f;
  glm::mat3 invInertia_{0.0f};
  std::vector<Contact> contacts_;
};

}  // namespace sk
