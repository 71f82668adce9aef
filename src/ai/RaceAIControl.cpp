/*
 * Drives a car along its path, slowing for bends and cars ahead and shifting sideways to pass
 * them. Start turns the car's size into ray origins. Each physics step first moves the progress
 * on, then ForwardStep sets pedal and steering, and last the two ray sets are cast if their
 * intervals have passed. ForwardStep therefore works from the hits of an earlier step, which stay
 * in force until the next cast.
 */
#include "ai/RaceAIControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/RaceAIConfigAsset.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

// No fields are added to the base's; the racing settings are taken from the settings asset in
// Start.
void RaceAIControl::Reflect(sk::Reflector<RaceAIControl>& r) { r.Base<PositioningAIControl>(); }

void RaceAIControl::Start() {
  PositioningAIControl::Start();
  if (!Enabled()) return;

  if (auto race = std::dynamic_pointer_cast<RaceAIConfigAsset>(AIConfigAsset.Asset))
    RaceAIConfig = std::shared_ptr<::RaceAIConfig>(race, &race->RaceAIConfig);
  else
    RaceAIConfig = std::make_shared<::RaceAIConfig>();

  const sk::Bounds& bounds = Car->Bounds();
  const sk::Vec3 size = bounds.Size();
  const float h = RaceAIConfig->HitPointHeight;
  // A car 2 m wide with the default offsets has its side forward rays 1.7 m and its flank rays 2.2
  // m from the middle.
  const float mainX = size.x * 0.5f + RaceAIConfig->OffsetForMainHitPoints;
  const float flankX = size.x * 0.5f + RaceAIConfig->OffsetForAdditionalHitPoints;
  MainHitPoints[0] = sk::Vec3(-mainX, h, size.z * 0.5f);
  MainHitPoints[1] = sk::Vec3(mainX, h, size.z * 0.5f);
  MainHitPoints[2] = sk::Vec3(bounds.Center.x, h, size.z * 0.5f + 1.0f);
  // The flank rays start level with the tail, so they cover the car's whole length.
  AdditionalHitPoints[0] = sk::Vec3(-flankX, h, -size.z * 0.5f);
  AdditionalHitPoints[1] = sk::Vec3(flankX, h, -size.z * 0.5f);
}

void RaceAIControl::FixedUpdate() {
  // A racer never drives on the hand brake: it holds it only once finished.
  if (!Finished()) SetHandBrake(false);
  // This also refreshes SpeedLimit and ProgressDistance, which ForwardStep reads, so it has to
  // come first.
  if (!StepAlongPath()) return;
  ForwardStep();
  CastMainRays();
  CastAdditionalRays();
}

void RaceAIControl::ForwardStep() {
  const ::RaceAIConfig& race = *RaceAIConfig;
  const float v = Car->CurrentSpeed();
  const float dt = sk::Engine::Clock().FixedDeltaTime();

  // Must precede the bearing below, which reads the turn-prediction point moved here.
  AimAhead(v);
  const float k = TurnFactor(std::abs(Bearing(turnPredictionPoint_.Position)));

  float w = sk::Mathf::Clamp(MinSpeed() + k * (SpeedLimit - MinSpeed()), MinSpeed(), MaxSpeed());

  // A car ahead: within 2 m aim for a blend of its speed and the wish, rising back to the wish
  // over the next ObstacleHitDistance metres.
  if (const sk::Rigidbody* ahead = AheadRB.Get()) {
    const float va = sk::VecMath::Magnitude(ahead->Velocity());
    const float m = sk::Mathf::Lerp(va, w, race.Aggressiveness);
    const float fraction =
        race.ObstacleHitDistance > 0.0f
            ? sk::Mathf::Clamp((DistanceToAheadCollider - 2.0f) / race.ObstacleHitDistance, 0.0f, 1.0f)
            : 1.0f;
    // With w = 20, a car ahead at 10 m/s and Aggressiveness 0.5, m is 15; at 9.5 m the fraction is
    // 0.5 and the result 17.5. The minimum keeps a faster car ahead from raising the speed.
    w = std::min(w, sk::Mathf::Lerp(m, w, fraction));
  }

  // The clamp above can lift w to MinSpeed, so a path limit lower than that is applied again here.
  const float target = std::min(SpeedLimit, w);
  if (v > 0.0f)
    SetVertical(sk::Mathf::Clamp(target / v - 1.0f, -1.0f, 1.0f));
  else
    SetVertical(target > 0.0f ? 1.0f : 0.0f);

  // The wanted sideways offset, from what the rays saw at their last casts.
  const float left = targetPoint_.OvertakeZoneLeft;
  const float right = targetPoint_.OvertakeZoneRight;
  const bool leftHit = static_cast<bool>(MainHits[0].HitCollider);
  const bool rightHit = static_cast<bool>(MainHits[1].HitCollider);
  const bool centreHit = static_cast<bool>(MainHits[2].HitCollider);
  // Keeping the present offset is the default: it holds when no case below applies.
  float f = currentHorizontalOffset_;
  if (leftHit && rightHit) {
    if (OffsetToTargetPoint() != 0.0f)
      f = MainHits[0].Distance < MainHits[1].Distance ? right : -left;
    else
      f = -left;
  } else if (leftHit) {
    // Offsets run from -left to right, so an obstacle on one side sends the car to the far edge of
    // the zone on the other.
    f = right;
  } else if (rightHit) {
    f = -left;
  } else if (centreHit) {
    // The car carries on to the side it already leans to; from the middle of the route it goes
    // left.
    f = currentHorizontalOffset_ > 0.0f ? right : -left;
  } else if ((!AdditionalHits[0].HitCollider && currentHorizontalOffset_ > 0.0f) ||
             (!AdditionalHits[1].HitCollider && currentHorizontalOffset_ < 0.0f)) {
    // It returns to the route only when the flank on that side is clear. Shifted right with a car
    // still on the left, it keeps its offset and does not cut in.
    f = 0.0f;
  }

  // Moves fast when a car ahead is close, slowly otherwise.
  const float g =
      AheadRB && race.ObstacleHitDistance > 0.0f ? 1.0f - DistanceToAheadCollider / race.ObstacleHitDistance : 0.2f;
  // By default a car 7.5 m ahead gives g = 0.5 and 1.5 m/s sideways; with none ahead it is 0.6
  // m/s.
  currentHorizontalOffset_ =
      sk::Mathf::MoveTowards(currentHorizontalOffset_, f, g * dt * race.ChangeHorizontalOffsetSpeed);
  // Where the zone narrows along the route, the offset is cut to the new edge at once.
  currentHorizontalOffset_ = sk::Mathf::Clamp(currentHorizontalOffset_, -left, right);

  // For a route along +z the cross product with up points to -x, so the minus sign makes it point
  // right.
  const sk::Vec3 rightOfRoute = -sk::VecMath::Cross(sk::VecMath::Normalize(targetPoint_.Direction), sk::VecMath::Up);
  HorizontalOffset = rightOfRoute * currentHorizontalOffset_;

  const float b = Bearing(targetPoint_.Position + HorizontalOffset);
  const float maxSteer = Car->Steer.MaxSteerAngle;
  SetHorizontal(maxSteer > 0.0f ? sk::Mathf::Clamp(b / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f) : 0.0f);

  // The reverse pedal is the pedal pressed now, moved to BrakeReverse.
  UpdateStuck(Reverse, ReverseTimer, LastReverceTime, -Vertical());
}

void RaceAIControl::CastMainRays() {
  const float now = sk::Engine::Clock().GameTime();
  if (now - LastMainHitsTime < RaceAIConfig->MainHitDellayTime) return;
  const ::RaceAIConfig& race = *RaceAIConfig;
  // Cleared before casting, so a car that has moved out of the rays no longer holds the speed
  // down.
  AheadRB.Reset();
  LastMainHitsTime = now;
  DistanceToAheadCollider = std::numeric_limits<float>::max();
  sk::PhysicsWorld* world = sk::PhysicsWorld::Current();
  const sk::Transform& transform = GetTransform();
  for (size_t i = 0; i < MainHits.size(); ++i) {
    MainHits[i] = sk::RaycastHit{};
    if (!world) continue;
    // The negated x leans each side ray inwards: from 1.7 m out, a factor of 0.8 gives 1.36 m
    // sideways for every 15 m forward.
    const sk::Vec3 localDirection = sk::VecMath::Normalize(
        sk::Vec3(-MainHitPoints[i].x * race.OffsetForMainHitDirections, 0.0f, race.ObstacleHitDistance));
    const sk::Vec3 origin = transform.TransformPoint(MainHitPoints[i]);
    const sk::Vec3 direction = transform.TransformDirection(localDirection);
    const float length = i < 2 ? race.ObstacleHitDistance : race.ObstacleHitDistance * 0.5f;
    const bool hit =
        world->Raycast(origin, direction, length, static_cast<uint32_t>(race.ObstacleHitMask), MainHits[i]);
    NoteSightRay(i, origin, direction, length, hit, MainHits[i]);
    if (hit && MainHits[i].Distance < DistanceToAheadCollider) {
      DistanceToAheadCollider = MainHits[i].Distance;
      // An obstacle without a rigid body leaves this empty even when it is nearest: ForwardStep
      // then steers around it but does not slow for it.
      AheadRB = MainHits[i].HitRigidbody;
    }
  }
}

void RaceAIControl::CastAdditionalRays() {
  const float now = sk::Engine::Clock().GameTime();
  if (now - LastAdditionalHitsTime < RaceAIConfig->AdditionalHitDellayTime) return;
  const ::RaceAIConfig& race = *RaceAIConfig;
  LastAdditionalHitsTime = now;
  sk::PhysicsWorld* world = sk::PhysicsWorld::Current();
  const sk::Transform& transform = GetTransform();
  // The car's length is added because the rays start at the tail; a 4.5 m car gets 19.5 m by
  // default.
  const float length = race.ObstacleHitDistance + Car->Bounds().Size().z;
  for (size_t i = 0; i < AdditionalHits.size(); ++i) {
    AdditionalHits[i] = sk::RaycastHit{};
    // The record is already cleared, so without a physics world the flanks count as clear.
    if (!world) continue;
    const sk::Vec3 origin = transform.TransformPoint(AdditionalHitPoints[i]);
    const bool hit = world->Raycast(origin, transform.Forward(), length, static_cast<uint32_t>(race.ObstacleHitMask),
                                    AdditionalHits[i]);
    // Flank rays take the indices after the forward ones, 3 and 4, so the two sets do not collide.
    NoteSightRay(MainHits.size() + i, origin, transform.Forward(), length, hit, AdditionalHits[i]);
  }
}

SK_REGISTER_TYPE(RaceAIControl);
