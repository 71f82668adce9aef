#pragma once
// The chasing driver: it waits with the hand brake on until it notices its target vehicle,
// then drives for good towards a point ahead of the target, predicted from the target's
// velocity. It notices the target when the target comes close, whatever lies between them, or
// when the target is in front of it within sight range and a ray towards it meets the target
// first; it looks along that ray only every few seconds. A stuck chaser reverses (the common
// stuck recovery).
#include <memory>

#include "ai/BaseAIControl.h"
#include "ai/PursuitAIConfig.h"
#include "engine/core/Types.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class PursuitAIControl : public BaseAIControl {
 public:
  // --- authored ------------------------------------------------------------------------------
  // The vehicle chased.
  sk::Ref<sk::Rigidbody> TargetRB;
  // Chase the player instead: the target is the car the level's player drives, followed when
  // the player's car is rebuilt or swapped for another (TargetRB is kept pointing at it).
  bool ChasePlayer = false;

  // --- state ---------------------------------------------------------------------------------
  // The chasing settings in use: the asset's when the settings asset is a PursuitAIConfigAsset
  // (shared, not copied), else the defaults.
  std::shared_ptr<::PursuitAIConfig> PursuitAIConfig = std::make_shared<::PursuitAIConfig>();
  // The point steered to and the point whose bearing sets the speed, both ahead of the target
  // along its velocity.
  sk::Vec3 TargetPoint{0.0f};
  sk::Vec3 TurnPredictionPoint{0.0f};
  // VisibilityAreaIgnoreObstacle squared (m²).
  float VisibilityAreaIgnoreObstacleSqr = 0.0f;
  // Stuck recovery: reversing now, time stuck or reversing (s), and the game time at which the
  // last reversal ended (NeverReversed until it has).
  bool Reverse = false;
  float ReverseTimer = 0.0f;
  float LastReverceTime = NeverReversed;
  // Game time of the last sight check's ray (s).
  float LastHitTime = 0.0f;
  // How far from the car's pivot the sight ray starts (m), from the car's size.
  float StartHitPointDistance = 0.0f;
  // The record of the last sight ray.
  sk::RaycastHit Hit;
  // The chase has begun; it never ends.
  bool InPursuit = false;

  // --- moments -------------------------------------------------------------------------------
  // Binds to the car, takes the settings and the ray's start distance. Without a target (and
  // not chasing the player) it reports the error and switches itself off.
  void Start() override;
  // The reversal under way, or the forward step and then the sight check.
  void FixedUpdate() override;

  static void Reflect(sk::Reflector<PursuitAIControl>& r);

 protected:
  bool AimPoint(sk::Vec3& point) const override {
    if (!TargetRB || !Car) return false;
    point = TargetPoint;
    return true;
  }

 private:
  void ForwardStep();
  void SightCheck();
  // The target now: with ChasePlayer, the player's car (TargetRB follows it).
  sk::Rigidbody* Target();
  // Waiting: hand brake on, no pedal, no steering.
  void Hold();
};
