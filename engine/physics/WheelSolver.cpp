#include "engine/physics/WheelSolver.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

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
  const Vec3 up = body.GetTransform().Rotation() * VecMath::Up;
  for (size_t i = 0; i < wheels.size(); ++i) {
    Contact& c = contacts_[i];
    c = Contact();
    c.Wheel = wheels[i];
    const PhysicsWheel& w = *wheels[i];
    c.RayFrom = w.GetTransform().TransformPoint(w.Center);
    c.RayTo = c.RayFrom - up * (std::max(w.SuspensionDistance, 0.0f) + std::max(w.Radius, 1e-3f));
  }
  const bool gathered = GatherNearRays(world);
  for (Contact& c : contacts_) Cast(world, body, c, gathered);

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
  for (Contact& c : contacts_) Prepare(c, h);
  for (int k = 0; k < steps; ++k) {
    velocity_ += pull * h;
    angular_ += twist * h;
    // Wheels act one after the other on the body; alternating the order keeps left and right
    // (front and rear) even.
    for (size_t n = 0; n < count; ++n) {
      Contact& c = contacts_[(k & 1) ? count - 1 - n : n];
      if (c.Grounded)
        SubStep(c, h, k == steps - 1);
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
    w.angularVelocity_ = c.Omega;
    w.spinAngle_ = Mathf::Repeat(w.spinAngle_ + c.Turned * Mathf::Rad2Deg, 360.0f);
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

bool WheelSolver::GatherNearRays(PhysicsWorld& world) {
  nearRays_.clear();
  auto* tree = dynamic_cast<btDbvtBroadphase*>(world.broadphase_.get());
  if (!tree || contacts_.empty()) return false;
  // A box round every ray, a centimetre wider: every leaf a ray can touch overlaps it.
  Vec3 low = contacts_.front().RayFrom, high = low;
  for (const Contact& c : contacts_) {
    low = glm::min(low, glm::min(c.RayFrom, c.RayTo));
    high = glm::max(high, glm::max(c.RayFrom, c.RayTo));
  }
  struct Collector : btBroadphaseAabbCallback {
    std::vector<const btDbvtProxy*>* Out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      Out->push_back(static_cast<const btDbvtProxy*>(proxy));
      return true;
    }
  } collector;
  collector.Out = &nearRays_;
  tree->aabbTest(ToBt(low - Vec3(0.01f)), ToBt(high + Vec3(0.01f)), collector);
  return true;
}

void WheelSolver::Cast(PhysicsWorld& world, Rigidbody& body, Contact& c, bool gathered) {
  PhysicsWheel& w = *c.Wheel;
  const Quat frame = body.GetTransform().Rotation();
  c.Up = frame * VecMath::Up;
  const float travel = std::max(w.SuspensionDistance, 0.0f);
  const float radius = std::max(w.Radius, 1e-3f);
  c.Radius = radius;
  c.Inertia = std::max(0.5f * w.Mass * radius * radius, 1e-4f);
  c.InverseInertia = 1.0f / c.Inertia;

  const btVector3 from = ToBt(c.RayFrom);
  const btVector3 to = ToBt(c.RayTo);
  const int layer = body.GetGameObject().Layer();
  SuspensionRay ray(from, to, &body, world.CollisionMask(layer));
  if (gathered)
    ray.CastAmong(nearRays_.data(), nearRays_.size());
  else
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
  auto response = [&](const Vec3& d, Vec3& move, Vec3& turn, Vec3& shift) {
    move = d * linearFactor_ * invMass_;
    turn = (invInertia_ * glm::cross(rApp, d)) * angularFactor_;
    shift = move + glm::cross(turn, c.Relative);
    const float k = glm::dot(d, shift);
    const float self = glm::dot(d, move) + glm::dot(glm::cross(rApp, d), turn);
    return k > 0.25f * self ? k : self;
  };
  Vec3 unused;
  c.ResponseNormal = response(c.Normal, c.MoveNormal, c.TurnNormal, c.ShiftNormal);
  c.ResponseForward = response(c.Forward, c.MoveForward, c.TurnForward, unused);
  c.ResponseSide = response(c.Side, c.MoveSide, c.TurnSide, unused);
  // A body that cannot move (kinematic) takes any impulse: the grip caps decide.
  c.InverseForward = c.ResponseForward > 1e-12f ? 1.0f / c.ResponseForward : 1e12f;
  c.InverseSide = c.ResponseSide > 1e-12f ? 1.0f / c.ResponseSide : 1e12f;
  c.InverseRolling = 1.0f / (std::max(c.ResponseForward, 0.0f) + radius * radius * c.InverseInertia);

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

void WheelSolver::Curve::Prepare(const WheelFrictionCurve& curve) {
  Extremum = std::max(curve.ExtremumSlip, 1e-6f);
  ExtremumValue = curve.ExtremumValue;
  Asymptote = std::max(curve.AsymptoteSlip, Extremum);
  AsymptoteValue = curve.AsymptoteValue;
  InverseExtremum = 1.0f / Extremum;
  InverseSpan = Asymptote > Extremum ? 1.0f / (Asymptote - Extremum) : 0.0f;
  Grip = curve.Stiffness;
  Peak = curve.Peak() * curve.Stiffness;
}

// WheelFrictionCurve::Evaluate with the divisions prepared, times the stiffness.
float WheelSolver::Curve::Value(float slip) const {
  const float s = std::fabs(slip);
  if (s <= Extremum) {
    const float t = s * InverseExtremum;
    return ExtremumValue * t * (2.0f - t) * Grip;
  }
  if (s >= Asymptote) return AsymptoteValue * Grip;
  const float u = (s - Extremum) * InverseSpan;
  return (ExtremumValue + (AsymptoteValue - ExtremumValue) * u * u * (3.0f - 2.0f * u)) * Grip;
}

void WheelSolver::Prepare(Contact& c, float h) {
  const PhysicsWheel& w = *c.Wheel;
  c.MotorImpulse = w.MotorTorque * h;
  c.BrakeImpulse = std::max(w.BrakeTorque, 0.0f) * h;
  c.Damping = std::exp(-std::max(w.WheelDampingRate, 0.0f) * h * c.InverseInertia);
  c.Damper = w.SuspensionSpring.Damper;
  c.ForwardCurve.Prepare(w.ForwardFriction);
  c.SideCurve.Prepare(w.SidewaysFriction);
  c.Omega = w.angularVelocity_;
}

namespace {

// atan to about 0.0015 rad, for the slip angle inside the sub-steps (the reported one is exact).
inline float FastAtan(float x) {
  const float a = std::fabs(x);
  const float r = a <= 1.0f ? a : 1.0f / a;
  const float t = r * (0.78539816f - (r - 1.0f) * (0.2447f + 0.0663f * r));
  const float angle = a <= 1.0f ? t : 1.57079633f - t;
  return x < 0.0f ? -angle : angle;
}

}  // namespace

void WheelSolver::SubStep(Contact& c, float h, bool last) {
  // Suspension: spring and damper along the normal, pushing only.
  Vec3 v = velocity_ + glm::cross(angular_, c.Relative) - c.GroundVelocity;
  const float approach = -glm::dot(v, c.Normal);
  float load = c.Spring + c.Damper * approach;
  if (load < 0.0f) load = 0.0f;
  if (c.Bottomed && approach > 0.0f && c.ResponseNormal > 0.0f)
    load = std::max(load, approach / (c.ResponseNormal * h));  // bump stop
  const float jn = load * h;
  c.NormalSum += jn;
  v += c.ShiftNormal * jn;

  // Tyre.
  const float vx = glm::dot(v, c.Forward);
  const float vy = glm::dot(v, c.Side);
  const float radius = c.Radius;
  float omega = c.Omega;
  const float surface = omega * radius;
  const float ax = std::fabs(vx), as = std::fabs(surface);
  const float forwardSlip = (vx - surface) / std::max(std::max(ax, as), SlipSpeedFloor);
  const float sideRatio = vy / std::max(ax, SlipSpeedFloor);
  const float sideSlip = last ? std::atan(sideRatio) : FastAtan(sideRatio);

  // Below StaticSpeed the grip is the curve's peak, above DynamicSpeed the curve's value.
  const float slide2 = std::max(vx * vx + vy * vy, as * as);
  const float peakX = c.ForwardCurve.Peak * load, peakY = c.SideCurve.Peak * load;
  float capX, capY;
  if (slide2 >= DynamicSpeed * DynamicSpeed) {
    capX = c.ForwardCurve.Value(forwardSlip) * load * h;
    capY = c.SideCurve.Value(sideSlip) * load * h;
  } else if (slide2 <= StaticSpeed * StaticSpeed) {
    capX = peakX * h;
    capY = peakY * h;
  } else {
    const float t = (std::sqrt(slide2) - StaticSpeed) * (1.0f / (DynamicSpeed - StaticSpeed));
    const float dynamic = t * t * (3.0f - 2.0f * t);
    capX = (peakX + (c.ForwardCurve.Value(forwardSlip) * load - peakX) * dynamic) * h;
    capY = (peakY + (c.SideCurve.Value(sideSlip) * load - peakY) * dynamic) * h;
  }

  // Longitudinal: the motor turns the wheel; then either the brake holds the wheel still and
  // the tyre stops the body's slide, or the brake slips at its full torque and the tyre brings
  // wheel and ground to the same speed, both within the grip available.
  const float invInertia = c.InverseInertia;
  const float omegaMotor = omega + c.MotorImpulse * invInertia;
  const float brake = c.BrakeImpulse;
  auto clampGrip = [](float impulse, float cap) { return impulse < -cap ? -cap : (impulse > cap ? cap : impulse); };
  const float lockedImpulse = clampGrip(-vx * c.InverseForward, capX);
  const float brakeNeeded = c.Inertia * omegaMotor - lockedImpulse * radius;
  bool locked = std::fabs(brakeNeeded) <= brake;
  float omegaBraked = 0.0f;
  float jx;
  if (locked) {
    jx = lockedImpulse;
  } else {
    omegaBraked = omegaMotor - std::copysign(brake, brakeNeeded) * invInertia;
    jx = clampGrip(-(vx - omegaBraked * radius) * c.InverseRolling, capX);
  }
  float jy = clampGrip(-vy * c.InverseSide, capY);

  // Friction ellipse: both directions together stay within their peaks.
  const float px = peakX * h, py = peakY * h;
  if (px > 0.0f && py > 0.0f) {
    const float px2 = px * px, py2 = py * py;
    const float e = jx * jx * py2 + jy * jy * px2;
    if (e > px2 * py2) {
      const float scale = px * py / std::sqrt(e);
      jx *= scale;
      jy *= scale;
    }
  } else {
    jx = jy = 0.0f;
    locked = std::fabs(c.Inertia * omegaMotor) <= brake;
    omegaBraked = locked ? 0.0f : omegaMotor - std::copysign(brake, omegaMotor) * invInertia;
  }
  omega = (locked ? 0.0f : omegaBraked - jx * radius * invInertia) * c.Damping;

  // All of this sub-step's impulses on the body at once.
  velocity_ += c.MoveNormal * jn + c.MoveForward * jx + c.MoveSide * jy;
  angular_ += c.TurnNormal * jn + c.TurnForward * jx + c.TurnSide * jy;
  c.Reaction -= c.Normal * jn + c.Forward * jx + c.Side * jy;
  c.Omega = omega;
  c.Turned += omega * h;
  if (last) {
    c.ForwardSlip = forwardSlip;
    c.SidewaysSlip = sideSlip;
  }
}

void WheelSolver::Spin(Contact& c, float h) {
  float omega = c.Omega + c.MotorImpulse * c.InverseInertia;
  const float brake = c.BrakeImpulse * c.InverseInertia;
  omega = std::fabs(omega) <= brake ? 0.0f : omega - std::copysign(brake, omega);
  c.Omega = omega * c.Damping;
  c.Turned += c.Omega * h;
}

void WheelSolver::ComputeSprungMasses(Rigidbody& body) {
  // The least-squares spread of the mass over the wheels that balances it about the centre of
  // mass: Σm = M, Σm·x = 0, Σm·z = 0 with x, z the wheels' offsets in the body's frame.
  const auto& wheels = body.wheels_;
  const size_t n = wheels.size();
  if (n == 0) return;
  const float mass = body.mass_;
  const Transform& t = body.GetTransform();
  std::vector<float>& x = wheelX_;
  std::vector<float>& z = wheelZ_;
  x.resize(n);
  z.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 local =
        glm::inverse(t.Rotation()) * (wheels[i]->GetTransform().TransformPoint(wheels[i]->Center) - t.Position()) -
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
  std::vector<float>& share = share_;
  share.assign(n, mass / static_cast<float>(n));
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
