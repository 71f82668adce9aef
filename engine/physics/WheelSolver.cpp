#include "engine/physics/WheelSolver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayCaster.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

using namespace bullet;

namespace {

// Below StaticSpeed the tyre grips with the curve's peak (static friction); above DynamicSpeed
// the friction curve alone decides; in between the two blend.
constexpr float StaticSpeed = 0.5f;
constexpr float DynamicSpeed = 1.0f;
// Speeds below this do not count as a slip direction (m/s).
constexpr float SlipSpeedFloor = 1.0f;

glm::mat3 ToMat3(const btMatrix3x3& m) {
  glm::mat3 out;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out[col][row] = static_cast<float>(m[row][col]);
  return out;
}

// The closest hit of a suspension ray, skipping the vehicle itself, triggers and the layers the
// vehicle does not collide with.
struct SuspensionRay : RayCaster {
  SuspensionRay(const btVector3& from, const btVector3& to, const Rigidbody* body, uint32_t mask)
      : RayCaster(from, to), body_(body), mask_(mask) {}
  bool AcceptObject(const btCollisionObject* object, const btBroadphaseProxy* proxy) const override {
    if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask_)) return false;
    return PhysicsWorld::BodyOf(object) != body_;
  }
  bool AcceptChild(const btCollisionObject*, int) const override { return true; }
  const Rigidbody* body_;
  uint32_t mask_;
};

}  // namespace

bool WheelSolver::Run(PhysicsWorld& world, Rigidbody& body, float dt) {
  btRigidBody& rb = *body.body_;
  const auto& wheels = body.wheels_;

  // A sleeping vehicle stays asleep until its commands change.
  bool commandsChanged = false;
  for (PhysicsWheel* w : wheels) {
    if (w->MotorTorque != w->lastMotor_ || w->BrakeTorque != w->lastBrake_ || w->SteerAngle != w->lastSteer_)
      commandsChanged = true;
    w->lastMotor_ = w->MotorTorque;
    w->lastBrake_ = w->BrakeTorque;
    w->lastSteer_ = w->SteerAngle;
  }
  // A driven vehicle never sleeps (Bullet would put a slow one to sleep mid-start).
  bool driven = false;
  for (PhysicsWheel* w : wheels) driven = driven || w->MotorTorque != 0.0f;
  if (!body.isKinematic_) {
    if (rb.getActivationState() == ISLAND_SLEEPING && !commandsChanged && !driven) return false;
    if (commandsChanged || driven) rb.activate(true);
  }

  ComputeSprungMasses(body);

  velocity_ = ToVec3(rb.getLinearVelocity());
  angular_ = ToVec3(rb.getAngularVelocity());
  com_ = ToVec3(rb.getCenterOfMassPosition());
  invMass_ = static_cast<float>(rb.getInvMass());
  invInertia_ = ToMat3(rb.getInvInertiaTensorWorld());
  linearFactor_ = ToVec3(rb.getLinearFactor());
  angularFactor_ = ToVec3(rb.getAngularFactor());
  if (body.isKinematic_) {
    invMass_ = 0.0f;
    invInertia_ = glm::mat3(0.0f);
  }

  contacts_.resize(wheels.size());
  for (size_t i = 0; i < wheels.size(); ++i) {
    contacts_[i] = Contact();
    contacts_[i].Wheel = wheels[i];
    Cast(world, body, contacts_[i]);
  }

  // Forces and gravity that act on the body, spread over the sub-steps like the wheels' own.
  const Vec3 force = ToVec3(rb.getTotalForce());
  const Vec3 torque = ToVec3(rb.getTotalTorque());
  // (Bullet keeps the forces already scaled by the axis factors; gravity joins them in its step.)
  const Vec3 pull = body.isKinematic_ ? Vec3(0.0f) : force * invMass_ + ToVec3(rb.getGravity()) * linearFactor_;
  const Vec3 twist = (invInertia_ * torque) * angularFactor_;

  const float speed = glm::length(velocity_);
  const int steps = std::max(1, speed < body.substepSpeed_ ? body.substepsBelow_ : body.substepsAbove_);
  const float h = dt / static_cast<float>(steps);
  const size_t count = contacts_.size();
  for (int k = 0; k < steps; ++k) {
    velocity_ += pull * h;
    angular_ += twist * h;
    // Wheels act one after the other on the body; alternating the order keeps left and right
    // (front and rear) even.
    for (size_t n = 0; n < count; ++n) {
      Contact& c = contacts_[(k & 1) ? count - 1 - n : n];
      if (c.Grounded)
        SubStep(c, h);
      else
        Spin(c, h);
    }
  }

  if (!body.isKinematic_) {
    rb.setLinearVelocity(ToBt(velocity_ - pull * dt));
    rb.setAngularVelocity(ToBt(angular_ - twist * dt));
  }

  for (Contact& c : contacts_) {
    PhysicsWheel& w = *c.Wheel;
    w.grounded_ = c.Grounded;
    w.compression_ = c.Grounded ? c.Compression : 0.0f;
    if (c.Grounded) {
      w.hit_.Point = c.Point;
      w.hit_.Normal = c.Normal;
      w.hit_.ForwardDir = c.Forward;
      w.hit_.SidewaysDir = c.Side;
      w.hit_.Force = c.NormalSum / dt;
      w.hit_.ForwardSlip = c.ForwardSlip;
      w.hit_.SidewaysSlip = c.SidewaysSlip;
      w.hit_.HitCollider = c.HitCollider;
      if (c.Ground && glm::dot(c.Reaction, c.Reaction) > 0.0f) {
        c.Ground->applyImpulse(ToBt(c.Reaction), ToBt(c.GroundRelative));
        c.Ground->activate(true);
      }
    } else {
      w.hit_ = WheelHit();
    }
  }
  return true;
}

void WheelSolver::Cast(PhysicsWorld& world, Rigidbody& body, Contact& c) {
  PhysicsWheel& w = *c.Wheel;
  const Transform& wheel = w.GetTransform();
  const Quat frame = body.GetTransform().Rotation();
  w.frame_ = frame;
  c.Up = frame * VecMath::Up;
  const Vec3 mount = wheel.TransformPoint(w.Center);
  const float travel = std::max(w.SuspensionDistance, 0.0f);
  const float radius = std::max(w.Radius, 1e-3f);
  c.Inertia = std::max(0.5f * w.Mass * radius * radius, 1e-4f);
  w.centerWorld_ = mount - c.Up * travel;

  const btVector3 from = ToBt(mount);
  const btVector3 to = ToBt(mount - c.Up * (travel + radius));
  const int layer = body.GetGameObject().Layer();
  SuspensionRay ray(from, to, &body, world.CollisionMask(layer));
  ray.Cast(*world.broadphase_);
  if (!ray.Hit) return;

  const float distance = static_cast<float>(ray.Fraction) * (travel + radius);
  c.Grounded = true;
  c.Point = ToVec3(ray.Point);
  c.Normal = glm::normalize(ToVec3(ray.Normal));
  if (glm::dot(c.Normal, c.Up) < 0.0f) c.Normal = -c.Normal;
  c.HitCollider = PhysicsWorld::ColliderOf(ray.Object, ray.Child);
  const float extension = distance - radius;
  c.Bottomed = extension < 0.0f;
  const float clamped = std::clamp(extension, 0.0f, travel);
  c.Compression = travel - clamped;
  w.centerWorld_ = mount - c.Up * clamped;
  const float target = std::clamp(w.SuspensionSpring.TargetPosition, 0.0f, 1.0f) * travel;
  c.Spring = w.SuspensionSpring.Spring * (c.Compression - target);

  // Rolling direction: the body's forward turned by the steering, laid onto the ground.
  const Vec3 heading = VecMath::AngleAxis(w.SteerAngle, c.Up) * (frame * VecMath::Forward);
  Vec3 forward = heading - c.Normal * glm::dot(heading, c.Normal);
  if (glm::dot(forward, forward) < 1e-8f) forward = glm::cross(frame * VecMath::Right, c.Normal);
  c.Forward = glm::normalize(forward);
  c.Side = glm::cross(c.Normal, c.Forward);

  // Response of the contact's velocity to an impulse at the force point, per direction.
  const Vec3 app = c.Point + c.Up * w.ForceAppPointDistance;
  const Vec3 rApp = app - com_;
  c.Relative = c.Point - com_;
  auto response = [&](const Vec3& d, Vec3& turn) {
    turn = (invInertia_ * glm::cross(rApp, d)) * angularFactor_;
    const float k = glm::dot(d, d * linearFactor_) * invMass_ + glm::dot(d, glm::cross(turn, c.Relative));
    const float self = glm::dot(d, d * linearFactor_) * invMass_ + glm::dot(glm::cross(rApp, d), turn);
    return k > 0.25f * self ? k : self;
  };
  c.ResponseNormal = response(c.Normal, c.TurnNormal);
  c.ResponseForward = response(c.Forward, c.TurnForward);
  c.ResponseSide = response(c.Side, c.TurnSide);

  // A moving ground: its velocity under the tyre, and the body that takes the reaction.
  if (const btRigidBody* ground = btRigidBody::upcast(ray.Object)) {
    const btVector3 rel = ray.Point - ground->getCenterOfMassPosition();
    c.GroundVelocity = ToVec3(ground->getVelocityInLocalPoint(rel));
    if (!ground->isStaticOrKinematicObject()) {
      c.Ground = const_cast<btRigidBody*>(ground);
      c.GroundRelative = ToVec3(rel);
    }
  }
}

void WheelSolver::SubStep(Contact& c, float h) {
  PhysicsWheel& w = *c.Wheel;
  const float radius = std::max(w.Radius, 1e-3f);
  const float invInertia = 1.0f / c.Inertia;
  auto applyImpulse = [this, &c](const Vec3& impulse, const Vec3& turn, float amount) {
    velocity_ += impulse * invMass_ * linearFactor_;
    angular_ += turn * amount;
    c.Reaction -= impulse;
  };
  auto contactVelocity = [this, &c] { return velocity_ + glm::cross(angular_, c.Relative) - c.GroundVelocity; };

  // Suspension: spring and damper along the normal, pushing only.
  Vec3 v = contactVelocity();
  const float approach = -glm::dot(v, c.Normal);
  float load = std::max(c.Spring + w.SuspensionSpring.Damper * approach, 0.0f);
  if (c.Bottomed && approach > 0.0f && c.ResponseNormal > 0.0f)
    load = std::max(load, approach / (c.ResponseNormal * h));  // bump stop
  const float normalImpulse = load * h;
  if (normalImpulse > 0.0f) applyImpulse(c.Normal * normalImpulse, c.TurnNormal, normalImpulse);
  c.NormalSum += normalImpulse;

  // Tyre.
  v = contactVelocity();
  const float vx = glm::dot(v, c.Forward);
  const float vy = glm::dot(v, c.Side);
  float omega = c.Wheel->angularVelocity_;
  const float surface = omega * radius;
  c.ForwardSlip = (vx - surface) / std::max(std::max(std::fabs(vx), std::fabs(surface)), SlipSpeedFloor);
  c.SidewaysSlip = std::atan(vy / std::max(std::fabs(vx), SlipSpeedFloor));

  const float slideSpeed = std::max(std::sqrt(vx * vx + vy * vy), std::fabs(surface));
  const float stiction = 1.0f - Mathf::SmoothStep(0.0f, 1.0f, (slideSpeed - StaticSpeed) / (DynamicSpeed - StaticSpeed));
  const WheelFrictionCurve& fc = w.ForwardFriction;
  const WheelFrictionCurve& sc = w.SidewaysFriction;
  const float peakX = fc.Peak() * fc.Stiffness * load;
  const float peakY = sc.Peak() * sc.Stiffness * load;
  const float capX = Mathf::Lerp(fc.Evaluate(c.ForwardSlip) * fc.Stiffness * load, peakX, stiction) * h;
  const float capY = Mathf::Lerp(sc.Evaluate(c.SidewaysSlip) * sc.Stiffness * load, peakY, stiction) * h;

  // Longitudinal: the motor turns the wheel; then either the brake holds the wheel still and
  // the tyre stops the body's slide, or the brake slips at its full torque and the tyre brings
  // wheel and ground to the same speed, both within the grip available.
  const float omegaMotor = omega + w.MotorTorque * h * invInertia;
  const float brake = std::max(w.BrakeTorque, 0.0f) * h;
  auto clampGrip = [](float impulse, float cap) { return std::clamp(impulse, -cap, cap); };
  const float lockedImpulse =
      c.ResponseForward > 0.0f ? clampGrip(-vx / c.ResponseForward, capX) : (vx > 0.0f ? -capX : capX);
  const float brakeNeeded = c.Inertia * omegaMotor - lockedImpulse * radius;
  bool locked = std::fabs(brakeNeeded) <= brake;
  float omegaBraked = 0.0f;
  float jx;
  if (locked) {
    jx = lockedImpulse;
  } else {
    omegaBraked = omegaMotor - std::copysign(brake, brakeNeeded) * invInertia;
    const float slide = vx - omegaBraked * radius;
    jx = clampGrip(-slide / (c.ResponseForward + radius * radius * invInertia), capX);
  }
  float jy = c.ResponseSide > 0.0f ? clampGrip(-vy / c.ResponseSide, capY) : (vy > 0.0f ? -capY : capY);

  // Friction ellipse: both directions together stay within their peaks.
  const float px = peakX * h, py = peakY * h;
  if (px > 0.0f && py > 0.0f) {
    const float e = (jx / px) * (jx / px) + (jy / py) * (jy / py);
    if (e > 1.0f) {
      const float scale = 1.0f / std::sqrt(e);
      jx *= scale;
      jy *= scale;
    }
  } else {
    jx = jy = 0.0f;
    locked = std::fabs(c.Inertia * omegaMotor) <= brake;
    omegaBraked = locked ? 0.0f : omegaMotor - std::copysign(brake, omegaMotor) * invInertia;
  }
  omega = locked ? 0.0f : omegaBraked - jx * radius * invInertia;

  const Vec3 tyre = c.Forward * jx + c.Side * jy;
  applyImpulse(tyre, c.TurnForward * jx + c.TurnSide * jy, 1.0f);

  omega *= std::exp(-std::max(w.WheelDampingRate, 0.0f) * h * invInertia);
  w.angularVelocity_ = omega;
  w.spinAngle_ = Mathf::Repeat(w.spinAngle_ + omega * h * Mathf::Rad2Deg, 360.0f);
}

void WheelSolver::Spin(Contact& c, float h) {
  PhysicsWheel& w = *c.Wheel;
  const float invInertia = 1.0f / c.Inertia;
  float omega = w.angularVelocity_ + w.MotorTorque * h * invInertia;
  const float brake = std::max(w.BrakeTorque, 0.0f) * h * invInertia;
  omega = std::fabs(omega) <= brake ? 0.0f : omega - std::copysign(brake, omega);
  omega *= std::exp(-std::max(w.WheelDampingRate, 0.0f) * h * invInertia);
  w.angularVelocity_ = omega;
  w.spinAngle_ = Mathf::Repeat(w.spinAngle_ + omega * h * Mathf::Rad2Deg, 360.0f);
  c.ForwardSlip = c.SidewaysSlip = 0.0f;
}

void WheelSolver::ComputeSprungMasses(Rigidbody& body) {
  // The least-squares spread of the mass over the wheels that balances it about the centre of
  // mass: Σm = M, Σm·x = 0, Σm·z = 0 with x, z the wheels' offsets in the body's frame.
  const auto& wheels = body.wheels_;
  const size_t n = wheels.size();
  if (n == 0) return;
  const float mass = body.mass_;
  const Transform& t = body.GetTransform();
  std::vector<float> x(n), z(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 local = glm::inverse(t.Rotation()) * (wheels[i]->GetTransform().TransformPoint(wheels[i]->Center) -
                                                     t.Position()) -
                       body.localCom_;
    x[i] = local.x;
    z[i] = local.z;
  }
  // Solve (A Aᵀ) λ = b with A = [1; x; z], b = [M, 0, 0]; m = Aᵀ λ.
  double a[3][3] = {}, rhs[3] = {mass, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    const double row[3] = {1.0, x[i], z[i]};
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) a[p][q] += row[p] * row[q];
  }
  const glm::dmat3 m(a[0][0], a[1][0], a[2][0], a[0][1], a[1][1], a[2][1], a[0][2], a[1][2], a[2][2]);
  std::vector<float> share(n, mass / static_cast<float>(n));
  if (std::fabs(glm::determinant(m)) > 1e-9) {
    const glm::dvec3 lambda = glm::inverse(m) * glm::dvec3(rhs[0], rhs[1], rhs[2]);
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
      share[i] = std::max(0.0f, static_cast<float>(lambda.x + lambda.y * x[i] + lambda.z * z[i]));
      total += share[i];
    }
    if (total > 0.0f)
      for (float& s : share) s *= mass / total;
    else
      std::fill(share.begin(), share.end(), mass / static_cast<float>(n));
  }
  for (size_t i = 0; i < n; ++i) wheels[i]->sprungMass_ = share[i];
}

}  // namespace sk
