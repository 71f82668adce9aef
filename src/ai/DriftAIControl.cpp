#include "ai/DriftAIControl.h"

#include <algorithm>
#include <cmath>

#include "ai/DriftAIConfigAsset.h"
#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

void DriftAIControl::Reflect(sk::Reflector<DriftAIControl>& r) { r.Base<PositioningAIControl>(); }

void DriftAIControl::Start() {
  PositioningAIControl::Start();
  if (!Enabled()) return;

  if (auto drift = std::dynamic_pointer_cast<DriftAIConfigAsset>(AIConfigAsset.Asset))
    DriftAIConfig = std::shared_ptr<::DriftAIConfig>(drift, &drift->DriftAIConfig);
  else
    DriftAIConfig = std::make_shared<::DriftAIConfig>();

  const sk::Vec3 size = Car->Bounds().Size();
  StartPointDistance = std::max(size.x, std::max(size.y, size.z)) * 0.5f + 0.5f;
}

void DriftAIControl::FixedUpdate() {
  if (!StepAlongPath()) return;
  ForwardStep();
  CastMainRay();
}

void DriftAIControl::ForwardStep() {
  const float v = Car->CurrentSpeed();

  AimAhead(v);
  targetPointResult_ = (targetPoint_.Position + turnPredictionPoint_.Position) * 0.5f;

  const float b = Bearing(targetPointResult_);
  const float a = std::abs(b);
  const float k = TurnFactor(a);

  // The wish follows the bend alone; the path's limit enters only with the pedal.
  float w = sk::Mathf::Clamp(MinSpeed() + k * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());

  // A car ahead: its speed when touching, rising back to the wish over the ray's length.
  if (const sk::Rigidbody* ahead = AheadRB.Get()) {
    const float fraction = DriftAIConfig->ObstacleHitDistance > 0.0f
                               ? sk::Mathf::Clamp01(DistanceToAheadRB / DriftAIConfig->ObstacleHitDistance)
                               : 1.0f;
    w = std::min(w, sk::Mathf::Lerp(sk::VecMath::Magnitude(ahead->Velocity()), w, fraction));
  }

  // Relative speed error: −0.2 is a target 20 % below the speed now. Standing, any target at
  // all is full throttle (and no target none).
  const float target = std::min(w, SpeedLimit);
  float f = 0.0f;
  if (v > 0.0f)
    f = target / v - 1.0f;
  else
    f = target > 0.0f ? 1.0f : 0.0f;

  if (a > LookAngleSppedFactor() * 0.5f) {
    // A sharp bend: no foot brake; much too fast, the hand brake throws the car into a slide.
    SetHandBrake(f < -0.2f);
    SetVertical(sk::Mathf::Clamp(f, 0.0f, 1.0f));
  } else {
    SetVertical(sk::Mathf::Clamp(f, -1.0f, 1.0f));
    SetHandBrake(false);
  }

  const float maxSteer = Car->Steer.MaxSteerAngle;
  SetHorizontal(maxSteer > 0.0f ? sk::Mathf::Clamp(b / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f) : 0.0f);

  // A reversal is at full pedal.
  UpdateStuck(Reverse, ReverseTimer, LastReverceTime, -1.0f);
}

void DriftAIControl::CastMainRay() {
  const float now = sk::Engine::Clock().GameTime();
  if (now - LastMainHitTime < DriftAIConfig->HitDellayTime) return;
  const ::DriftAIConfig& drift = *DriftAIConfig;
  AheadRB.Reset();
  LastMainHitTime = now;
  DistanceToAheadRB = std::numeric_limits<float>::max();
  MainHit = sk::RaycastHit{};
  sk::PhysicsWorld* world = sk::PhysicsWorld::Current();
  if (!world) return;

  // Between heading and travel: the mean of the two unit vectors, not made unit again (at a
  // standstill it is half the heading).
  const sk::Transform& transform = GetTransform();
  const sk::Rigidbody* body = Car->RB();
  const sk::Vec3 velocity = body ? body->Velocity() : sk::Vec3(0.0f);
  const sk::Vec3 travel =
      sk::VecMath::SqrMagnitude(velocity) > 0.0f ? sk::VecMath::Normalize(velocity) : sk::Vec3(0.0f);
  const sk::Vec3 d = (transform.Forward() + travel) * 0.5f;
  const sk::Vec3 origin = transform.TransformPoint(sk::Vec3(0.0f, drift.HitPointHeight, 0.0f)) + d * StartPointDistance;
  const bool hit =
      world->Raycast(origin, d, drift.ObstacleHitDistance, static_cast<uint32_t>(drift.ObstacleHitMask), MainHit);
  NoteSightRay(0, origin, d, drift.ObstacleHitDistance, hit, MainHit);
  if (hit) {
    DistanceToAheadRB = MainHit.Distance;
    AheadRB = MainHit.HitRigidbody;
  }
}

SK_REGISTER_TYPE(DriftAIControl);
