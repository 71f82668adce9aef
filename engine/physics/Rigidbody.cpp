/*
 * Keeps one Bullet body in step with a component's settings, its colliders and its object's
 * transform. Changes to mass, centre of mass or the kinematic state are stored and reported to the
 * world through BodyChanged, while drag, gravity and constraints go to Bullet through
 * ApplySettings. RebuildShape turns the attached colliders into one compound with its mass
 * properties. Bullet's body frame sits at the centre of mass along the principal axes, so a pose
 * passing between transform and body is multiplied by that frame or its inverse.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

using namespace bullet;

SK_REGISTER_TYPE(Rigidbody);

namespace {
constexpr float MinimumMass = 1e-7f;
// Kinetic thresholds below which a body may fall asleep after two seconds.
constexpr float SleepLinear = 0.1f;   // m/s
constexpr float SleepAngular = 0.1f;  // rad/s
}  // namespace

void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
  r.Field("Mass", &Rigidbody::mass_, sk::Positive().UpTo(1e7));
  r.Field("Drag", &Rigidbody::drag_, sk::Range(0, 1e4));
  r.Field("AngularDrag", &Rigidbody::angularDrag_, sk::Range(0, 1e4));
  r.Field("UseGravity", &Rigidbody::useGravity_);
  r.Field("IsKinematic", &Rigidbody::isKinematic_);
  r.Field("Interpolation", &Rigidbody::interpolation_);
  r.Field("Constraints", &Rigidbody::constraints_);
  r.Field("CenterOfMass", &Rigidbody::centerOfMass_, sk::Range(-1e3, 1e3));
}

// Starts from an empty compound with mass 1 and unit inertia; RebuildShape puts the real values
// in. There is no motion state, so Bullet moves only its own body and PullPoseToTransform has to
// carry the pose to the object.
Rigidbody::Rigidbody() {
  compound_ = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound_.get(), btVector3(1, 1, 1));
  body_ = std::make_unique<btRigidBody>(info);
  body_->setUserPointer(this);
  body_->setUserIndex(1);
}

// The world has to let go of the body before the members that own it and its compound are freed.
Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Current()) {
    world->AddBody(this);
  } else {
    Log::Warning("[{0}] Rigidbody without a PhysicsWorld in the engine: it does not move", Name());
  }
}

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->RemoveBody(this);
}

void Rigidbody::EnsureFlushed() const {
  if (world_) world_->Flush();
}

// --- settings ------------------------------------------------------------------------------------

void Rigidbody::SetMass(float kilograms) {
  // Bullet reads mass 0 as immovable and RebuildShape divides by the mass, so it stays above 0.
  mass_ = std::max(kilograms, MinimumMass);
  if (world_) world_->BodyChanged(this);
}

// Edited fields are written past the setters, so the values go through them again to be clamped.
// SetDrag also runs ApplySettings, which takes edited gravity and constraints to Bullet;
// BodyChanged covers the kinematic flag and the centre of mass.
void Rigidbody::OnFieldsEdited() {
  SetMass(mass_);
  SetDrag(drag_);
  SetAngularDrag(angularDrag_);
  if (world_) world_->BodyChanged(this);
  WakeUp();  // a body at rest feels the change at once
}

void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  ApplySettings();
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  ApplySettings();
}

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  ApplySettings();
  // Gravity does not move a sleeping body, so without this one at rest in mid-air would stay there
  // after gravity is switched on.
  WakeUp();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (world_) world_->BodyChanged(this);
}

void Rigidbody::SetConstraints(int constraints) {
  constraints_ = constraints;
  ApplySettings();
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
  centerOfMass_ = local;
  if (world_) world_->BodyChanged(this);
}

void Rigidbody::ResetCenterOfMass() {
  centerOfMass_.reset();
  if (world_) world_->BodyChanged(this);
}

Vec3 Rigidbody::CenterOfMass() const {
  EnsureFlushed();
  return localCom_;
}

Vec3 Rigidbody::WorldCenterOfMass() const {
  EnsureFlushed();
  // Out of the world the point comes from the transform instead of the body. Scale is left out
  // because localCom_ is measured in unscaled object axes.
  if (!inWorld_) return GetTransform().Position() + GetTransform().Rotation() * localCom_;
  return ToVec3(body_->getCenterOfMassPosition());
}

Vec3 Rigidbody::InertiaTensor() const {
  EnsureFlushed();
  return inertia_;
}

Quat Rigidbody::InertiaTensorRotation() const {
  EnsureFlushed();
  return principal_;
}

// Copies the settings to Bullet without touching mass or shape. As an example of the damping, a
// drag of 1 gives 1 - exp(-1) = 0.632, so 0.368 of the speed is left after one second.
void Rigidbody::ApplySettings() {
  btRigidBody& b = *body_;
  // Bullet scales velocities by (1 - d)^dt; this makes the decay exp(-drag * t).
  b.setDamping(1.0f - std::exp(-drag_), 1.0f - std::exp(-angularDrag_));
  // Bullet multiplies forces and impulses by these factors, so 0 freezes an axis: FreezePositionY
  // alone gives a linear factor of (1, 0, 1).
  auto axis = [this](int flag) { return (constraints_ & flag) ? 0.0f : 1.0f; };
  b.setLinearFactor(btVector3(axis(FreezePositionX), axis(FreezePositionY), axis(FreezePositionZ)));
  b.setAngularFactor(btVector3(axis(FreezeRotationX), axis(FreezeRotationY), axis(FreezeRotationZ)));
  b.setSleepingThresholds(SleepLinear, SleepAngular);
  // Gravity per body (the world's, or none); Bullet integrates it with the forces.
  b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // The flag set above stops Bullet's world from replacing this value with its own gravity.
  b.setGravity(useGravity_ && world_ ? ToBt(world_->Gravity()) : btVector3(0, 0, 0));
  if (!colliders_.empty()) {
    // A Bullet body holds one friction and one restitution, so the first collider's material
    // stands for the whole compound here.
    b.setFriction(colliders_.front()->Material().Friction);
    b.setRestitution(colliders_.front()->Material().Bounciness);
  }
}

// --- mass properties -----------------------------------------------------------------------------

void Rigidbody::RebuildShape() {
  const Transform& t = GetTransform();
  const Vec3 objectPosition = t.Position();
  const Quat objectRotation = t.Rotation();
  const btTransform objectPose = ToBt(objectPosition, objectRotation);
  const btTransform toObject = objectPose.inverse();

  // Each collider's shape pose in the object's frame, and its share of the mass.
  const size_t count = colliders_.size();
  std::vector<btTransform> local(count);
  std::vector<float> volume(count);
  float totalVolume = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    Collider* c = colliders_[i];
    const Transform& ct = c->GetTransform();
    local[i] = toObject * ToBt(ct.TransformPoint(c->ShapeOrigin()), ct.Rotation());
    c->builtLocalPosition_ = ToVec3(local[i].getOrigin());
    c->builtLocalRotation_ = ToQuat(local[i].getRotation());
    volume[i] = std::max(c->Volume(c->builtScale_), 0.0f);
    totalVolume += volume[i];
  }
  std::vector<float> mass(count);
  // Shares follow volume: 10 kg over volumes 1 and 3 gives 2.5 and 7.5 kg. If no shape has volume
  // the mass is split evenly, which also avoids dividing by zero.
  for (size_t i = 0; i < count; ++i)
    mass[i] = totalVolume > 0.0f ? mass_ * volume[i] / totalVolume : mass_ / static_cast<float>(count);

  // Centre of each shape (its box's centre in the object's frame) and the mass-weighted mean.
  std::vector<btVector3> centre(count);
  btVector3 weighted(0, 0, 0);
  for (size_t i = 0; i < count; ++i) {
    btVector3 lo, hi;
    colliders_[i]->shape_->getAabb(local[i], lo, hi);
    centre[i] = (lo + hi) * 0.5f;
    weighted += centre[i] * mass[i];
  }
  // The shares add up to mass_, so this is a mean: 2.5 kg at x = 0 and 7.5 kg at x = 4 give 30 /
  // 10 = 3.
  Vec3 com = count > 0 ? ToVec3(weighted / mass_) : Vec3(0.0f);
  // A centre set by hand replaces the mean before the tensor is summed, so the inertia is taken
  // about the set point.
  if (centerOfMass_) com = *centerOfMass_;

  // Inertia about the centre of mass in the object's frame, summed over the shapes.
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  const btVector3 c0 = ToBt(com);
  for (size_t i = 0; i < count; ++i) {
    btVector3 own(0, 0, 0);
    colliders_[i]->shape_->calculateLocalInertia(mass[i], own);
    const btMatrix3x3& r = local[i].getBasis();
    // Principal moments of the shape, rotated into the object's frame.
    btMatrix3x3 diag(own.x(), 0, 0, 0, own.y(), 0, 0, 0, own.z());
    btMatrix3x3 rotated = r * diag * r.transpose();
    // The shape's inertia is about its origin; shift it to the centre of its box first is not
    // needed for centred shapes, and the box centre is the best estimate for the others.
    const btVector3 d = centre[i] - c0;
    const btScalar d2 = d.length2();
    // Parallel-axis term: a shape 2 m along x from the centre adds 4 times its mass about y and z,
    // and nothing about x.
    btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),  //
                      -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),  //
                      -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
    for (int row = 0; row < 3; ++row) tensor[row] += rotated[row] + shift[row] * mass[i];
  }
  btVector3 moments;
  btMatrix3x3 axes;
  axes.setIdentity();
  if (count == 0) {
    // No shape: inertia of a solid ball half a metre across.
    const btScalar i = 0.1f * mass_;
    moments = btVector3(i, i, i);
  } else {
    // Diagonalising overwrites the matrix, hence the copy. Its diagonal ends up as the principal
    // moments, and the columns of axes as their directions in the object's frame.
    btMatrix3x3 diagonal = tensor;
    diagonal.diagonalize(axes, btScalar(1e-7), 32);
    moments = btVector3(diagonal[0][0], diagonal[1][1], diagonal[2][2]);
    // Keep the axes a proper rotation.
    if (axes.determinant() < 0) {
      // A mirrored set of axes has no quaternion. Reversing one axis mends that and leaves its
      // moment as it was.
      for (int row = 0; row < 3; ++row) axes[row][2] = -axes[row][2];
    }
  }
  // Bullet takes a moment of 0 as an axis that cannot turn, so each gets a floor: 0.001 for 1000
  // kg, and 1e-9 for bodies under a gram.
  const btScalar floor = std::max<btScalar>(mass_ * 1e-6f, 1e-9f);
  moments.setMax(btVector3(floor, floor, floor));

  btQuaternion principal;
  axes.getRotation(principal);
  const Quat newPrincipal = glm::normalize(ToQuat(principal));
  // Has to precede the assignments below, as it compares the new frame with the old one. A rebuild
  // that gives the same frame leaves the version alone.
  if (com != localCom_ || newPrincipal != principal_) ++frameVersion_;
  localCom_ = com;
  principal_ = newPrincipal;
  inertia_ = ToVec3(moments);

  // The compound in the frame of the centre of mass.
  const btTransform comFrame = ToBt(localCom_, principal_);
  const btTransform fromCom = comFrame.inverse();
  // Above 8 children the compound keeps a bounding-box tree of its own; for fewer, going through
  // them all is enough.
  auto compound = std::make_unique<btCompoundShape>(count > 8, static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    // The compound only points at the shapes, which the colliders own. Children are added in the
    // order of colliders_, so childIndex_ serves for both.
    compound->addChildShape(fromCom * local[i], colliders_[i]->shape_.get());
    colliders_[i]->childIndex_ = static_cast<int>(i);
  }
  // The body takes the new compound before the move below frees the old one; the other way round
  // it would point at freed memory.
  body_->setCollisionShape(compound.get());
  compound_ = std::move(compound);

  ApplyMassProperties();
  ApplySettings();
  // Continuous collision for fast bodies: sweep a sphere inside the smallest extent.
  if (count > 0) {
    btVector3 lo, hi;
    compound_->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    const btScalar smallest = std::min(size.x(), std::min(size.y(), size.z()));
    // With a smallest extent of 1 m, sweeping starts once a step moves the body more than 0.5 m,
    // using a sphere of radius 0.4 m.
    body_->setCcdMotionThreshold(smallest * 0.5f);
    body_->setCcdSweptSphereRadius(smallest * 0.4f);
  }
  body_->setWorldTransform(objectPose * comFrame);
  // Bullet reads a kinematic body's velocity from the gap between these two poses, so making them
  // equal keeps a rebuild from counting as motion.
  body_->setInterpolationWorldTransform(body_->getWorldTransform());
  shapeDirty_ = false;
}

// A kinematic body has mass 0 in Bullet, while mass_ and inertia_ keep the real values for when it
// turns dynamic again.
void Rigidbody::ApplyMassProperties() {
  btRigidBody& b = *body_;
  int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (isKinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
    // Comes after setMassProps, which marks a body of mass 0 as static; writing the whole set of
    // flags removes that mark.
    b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setActivationState(DISABLE_DEACTIVATION);
  } else {
    b.setMassProps(mass_, ToBt(inertia_));
    b.setCollisionFlags(flags);
    // Bullet's setActivationState does not leave DISABLE_DEACTIVATION, so the state is forced;
    // otherwise a once kinematic body could never sleep.
    if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
  }
  b.updateInertiaTensor();
}

// With keepKinematicVelocity the old interpolation pose stays, so Bullet sees the move of a
// kinematic body as motion with a velocity. Without it the move is a plain teleport. Linear and
// angular velocity are not written here.
void Rigidbody::PushPoseFromTransform(bool keepKinematicVelocity) {
  const Transform& t = GetTransform();
  const btTransform pose = ToBt(t.Position(), t.Rotation()) * ToBt(localCom_, principal_);
  body_->setWorldTransform(pose);
  if (!keepKinematicVelocity) body_->setInterpolationWorldTransform(pose);
  body_->activate(true);
}

// Undoes the centre-of-mass frame: with the centre 1 m along x, an unrotated body at x = 11 puts
// the object at x = 10.
void Rigidbody::PullPoseToTransform() {
  const btTransform object = body_->getWorldTransform() * ToBt(localCom_, principal_).inverse();
  GetTransform().SetPositionAndRotation(ToVec3(object.getOrigin()), glm::normalize(ToQuat(object.getRotation())));
}

// --- state ---------------------------------------------------------------------------------------

Vec3 Rigidbody::Position() const {
  if (!inWorld_) return GetTransform().Position();
  const btTransform object = body_->getWorldTransform() * ToBt(localCom_, principal_).inverse();
  return ToVec3(object.getOrigin());
}

Quat Rigidbody::Rotation() const {
  if (!inWorld_) return GetTransform().Rotation();
  return glm::normalize(ToQuat(body_->getWorldTransform().getRotation() * ToBt(principal_).inverse()));
}

Vec3 Rigidbody::Velocity() const { return ToVec3(body_->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vec3& velocity) {
  if (isKinematic_) return;
  body_->setLinearVelocity(ToBt(velocity));
  // Setting a zero velocity does not wake the body, so code that keeps stopping it lets it sleep.
  if (glm::dot(velocity, velocity) > 0.0f) body_->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const { return ToVec3(body_->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vec3& radiansPerSecond) {
  if (isKinematic_) return;
  body_->setAngularVelocity(ToBt(radiansPerSecond));
  if (glm::dot(radiansPerSecond, radiansPerSecond) > 0.0f) body_->activate(true);
}

// Adds the spin's share, ω × r, with r measured from the centre of mass: 2 rad/s at 3 m from the
// axis adds 6 m/s.
Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  EnsureFlushed();
  const btVector3 relative = ToBt(worldPoint) - body_->getCenterOfMassPosition();
  return ToVec3(body_->getVelocityInLocalPoint(relative));
}

Vec3 Rigidbody::GetRelativePointVelocity(const Vec3& localPoint) const {
  return GetPointVelocity(GetTransform().TransformPoint(localPoint));
}

// Forces gather until the next step, while impulses change the velocity at once. The modes that
// disregard mass multiply by it because Bullet divides by it: 5 m/s on 20 kg becomes an impulse of
// 100 N·s.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic_) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body_->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      body_->applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      body_->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      body_->applyCentralImpulse(f * mass_);
      break;
  }
  body_->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  AddForce(GetTransform().TransformDirection(localForce), mode);
}

// Off the centre of mass a push also turns the body, hence the flush before the lever arm is
// measured. In the modes that disregard mass only the linear part does so; the spin still depends
// on the inertia.
void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (isKinematic_) return;
  EnsureFlushed();
  const btVector3 relative = ToBt(worldPoint) - body_->getCenterOfMassPosition();
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body_->applyForce(f, relative);
      break;
    case ForceMode::Acceleration:
      body_->applyForce(f * mass_, relative);
      break;
    case ForceMode::Impulse:
      body_->applyImpulse(f, relative);
      break;
    case ForceMode::VelocityChange:
      body_->applyImpulse(f * mass_, relative);
      break;
  }
  body_->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (isKinematic_) return;
  EnsureFlushed();
  const btVector3 t = ToBt(torque);
  const btVector3 factor = body_->getAngularFactor();
  switch (mode) {
    case ForceMode::Force:
      body_->applyTorque(t);
      break;
    case ForceMode::Impulse:
      body_->applyTorqueImpulse(t);
      break;
    case ForceMode::Acceleration: {
      // An angular acceleration whatever the inertia: torque = I · α.
      const btMatrix3x3& invInertia = body_->getInvInertiaTensorWorld();
      body_->applyTorque(invInertia.inverse() * t);
      break;
    }
    case ForceMode::VelocityChange:
      // Writing the velocity directly skips the angular factor that Bullet's torque calls apply,
      // so frozen axes are masked by hand.
      body_->setAngularVelocity(body_->getAngularVelocity() + t * factor);
      break;
  }
  body_->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
  AddTorque(GetTransform().TransformDirection(localTorque), mode);
}

// Only notes the target and wakes the body; the pose is unchanged on return, and a later call
// replaces a target still waiting. Position and rotation are held apart, so either can be moved
// alone.
void Rigidbody::MovePosition(const Vec3& position) {
  movePosition_ = position;
  body_->activate(true);
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  moveRotation_ = glm::normalize(rotation);
  body_->activate(true);
}

bool Rigidbody::IsSleeping() const { return body_->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
  if (isKinematic_) return;
  // Cleared first, so the body does not resume its old motion when woken.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (!isKinematic_) body_->activate(true);
}

}  // namespace sk
