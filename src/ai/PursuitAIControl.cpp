/*
 * Drives a car that waits on the hand brake until it notices a target, then chases it. Start picks
 * the settings and measures the car; after that each physics step runs either a reversal or
 * ForwardStep followed by SightCheck. InPursuit links the two: SightCheck sets it and ForwardStep
 * obeys it, so a target noticed in one step is chased from the next.
 */
#include "ai/PursuitAIControl.h"

#include <algorithm>
#include <cmath>

#include "ai/PursuitAIConfigAsset.h"
#include "core/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/VecMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"

void PursuitAIControl::Reflect(sk::Reflector<PursuitAIControl>& r) {
  r.Base<BaseAIControl>();
  r.Field("TargetRB", &PursuitAIControl::TargetRB);
  r.Field("ChasePlayer", &PursuitAIControl::ChasePlayer);
}

void PursuitAIControl::Start() {
  BaseAIControl::Start();
  // The base start may have switched the component off; the set-up below reads Car, so it must not
  // run then.
  if (!Enabled()) return;
  // With ChasePlayer a missing target is no error, since Target looks the player's car up again at
  // each call.
  if (!TargetRB && !ChasePlayer) {
    sk::Log::Error("[{0}] PursuitAIControl without TargetRB", GetGameObject().Name);
    Hold();
    SetEnabled(false);
    return;
  }

  // The pointer shares ownership of the whole asset while pointing at one member, so the asset
  // lives as long as these settings are held.
  if (auto pursuit = std::dynamic_pointer_cast<PursuitAIConfigAsset>(AIConfigAsset.Asset))
    PursuitAIConfig = std::shared_ptr<::PursuitAIConfig>(pursuit, &pursuit->PursuitAIConfig);
  else
    PursuitAIConfig = std::make_shared<::PursuitAIConfig>();

  const float ignore = PursuitAIConfig->VisibilityAreaIgnoreObstacle;
  VisibilityAreaIgnoreObstacleSqr = ignore * ignore;
  const sk::Vec3 size = Car->Bounds().Size();
  // Half the longest side plus 0.1 m: a car of 2 x 1.5 x 4.5 m gives 2.35 m, whichever way the
  // target lies.
  StartHitPointDistance = std::max(size.x, std::max(size.y, size.z)) * 0.5f + 0.1f;
  // Waiting from the first step on.
  Hold();
}

sk::Rigidbody* PursuitAIControl::Target() {
  if (ChasePlayer) {
    const GameController* game = GameController::Instance.Get();
    const CarController* player = game ? game->PlayerCar1() : nullptr;
    sk::Rigidbody* body = player ? player->RB() : nullptr;
    // Without a player's car the last TargetRB stays in place instead of being cleared.
    if (body && body != TargetRB.Get()) TargetRB = body;
  }
  return TargetRB.Get();
}

void PursuitAIControl::Hold() {
  SetHorizontal(0.0f);
  SetVertical(0.0f);
  SetHandBrake(true);
}

void PursuitAIControl::FixedUpdate() {
  if (!Car) return;
  // A reversal takes the whole step: the pedals are not overwritten by ForwardStep, and no sight
  // check is made.
  if (Reverse) {
    UpdateReverse(Reverse, ReverseTimer, LastReverceTime);
    return;
  }
  ForwardStep();
  SightCheck();
}

void PursuitAIControl::ForwardStep() {
  const sk::Rigidbody* target = Target();
  // Waiting, or the target has gone (a chaser left without prey stops where it is).
  if (!InPursuit || !target) {
    Hold();
    return;
  }
  SetHandBrake(false);
  const float v = Car->CurrentSpeed();
  const sk::Vec3 p = target->Position();
  const sk::Vec3 u = target->Velocity();

  // Both settings of each pair are seconds of lead along the target's velocity.
  TargetPoint = p + u * (OffsetToTargetPoint() + SpeedFactorToTargetPoint());
  TurnPredictionPoint = p + u * (OffsetTurnPrediction() + SpeedFactorToTurnPrediction());

  const float lookAngle = LookAngleSppedFactor();
  const float a = std::abs(Bearing(TurnPredictionPoint));
  // With a look angle of 30 degrees, a bearing of 15 gives k = 0.5; speeds of 5 to 25 m/s then
  // give w = 15.
  const float k = lookAngle > 0.0f ? sk::Mathf::Clamp(std::abs(1.0f - a / lookAngle), 0.0f, 1.0f) : 1.0f;
  float w = sk::Mathf::Clamp(MinSpeed() + k * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
  // The point is behind: slow while turning back to it.
  if (GetTransform().InverseTransformPoint(TargetPoint).z < 0.0f) w = MinSpeed();

  // The pedal follows the relative speed error: w = 15 at v = 20 gives -0.25, and at half of w or
  // less it is full throttle. A standing car takes the other branch, as v divides here.
  if (v > 0.0f)
    SetVertical(sk::Mathf::Clamp(w / v - 1.0f, -1.0f, 1.0f));
  else
    SetVertical(w > 0.0f ? 1.0f : 0.0f);

  const float maxSteer = Car->Steer.MaxSteerAngle;
  SetHorizontal(maxSteer > 0.0f
                    ? sk::Mathf::Clamp(Bearing(TargetPoint) / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f)
                    : 0.0f);

  // The reverse pedal is the pedal pressed now, moved to BrakeReverse.
  UpdateStuck(Reverse, ReverseTimer, LastReverceTime, -Vertical());
}

void PursuitAIControl::SightCheck() {
  if (InPursuit) return;
  const sk::Rigidbody* target = Target();
  if (!target) return;
  const ::PursuitAIConfig& pursuit = *PursuitAIConfig;
  const sk::Vec3 own = GetTransform().Position();
  const sk::Vec3 toTarget = target->Position() - own;
  // Tested on every step, ahead of the timer, so a close target is noticed without waiting for the
  // next ray.
  if (sk::VecMath::SqrMagnitude(toTarget) <= VisibilityAreaIgnoreObstacleSqr) {
    InPursuit = true;
    return;
  }

  const float now = sk::Engine::Clock().GameTime();
  if (now - LastHitTime < pursuit.HitDellayTime) return;
  // Stamped before the result is known, so a failed look also uses up the interval. As the stamp
  // starts at 0, the first ray waits until game time reaches HitDellayTime.
  LastHitTime = now;
  const sk::Vec3 d = sk::VecMath::Normalize(toTarget);
  const sk::Vec3 origin = own + d * StartHitPointDistance + sk::Vec3(0.0f, pursuit.HitPointHeight, 0.0f);
  Hit = sk::RaycastHit{};
  sk::PhysicsWorld* world = sk::PhysicsWorld::Current();
  const bool hit =
      world && world->Raycast(origin, d, pursuit.VisibilityArea, static_cast<uint32_t>(pursuit.ObstacleHitMask), Hit);
  NoteSightRay(0, origin, d, pursuit.VisibilityArea, hit, Hit);
  // Only a target in front is seen.
  if (sk::VecMath::Dot(d, GetTransform().Forward()) <= 0.0f) return;
  // The first thing hit must be the target's own body; another car or scenery in between leaves
  // the chaser waiting.
  InPursuit = hit && Hit.HitRigidbody.Get() == target;
}

SK_REGISTER_TYPE(PursuitAIControl);
