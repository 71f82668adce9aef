/*
 * Ties a driver to its car and gives the concrete drivers their shared pedal, bearing, boost and
 * recovery steps. Start binds the car first and takes the settings only if that succeeded.
 * Recovery runs on a flag and timers the caller owns: UpdateStuck starts a reversal, UpdateReverse
 * ends it and stamps the time UpdateStuck compares against next.
 */
#include "ai/BaseAIControl.h"

#include <algorithm>

#include "engine/core/DebugLines.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

void BaseAIControl::Reflect(sk::Reflector<BaseAIControl>& r) {
  r.Field("AIConfigAsset", &BaseAIControl::AIConfigAsset);
}

void BaseAIControl::SetVertical(float value) {
  // At most one pedal is left pressed: -0.4 gives accelerator 0 and brake 0.4.
  acceleration_ = std::max(0.0f, value);
  brakeReverse_ = std::max(0.0f, -value);
}

float BaseAIControl::Bearing(const sk::Vec3& worldPoint) const {
  sk::Vec3 local = GetTransform().InverseTransformPoint(worldPoint);
  local.y = 0.0f;
  return sk::VecMath::SignedAngle(sk::VecMath::Forward, local, sk::VecMath::Up);
}

bool BaseAIControl::BindCar() {
  Car = GetComponent<CarController>();
  if (!Car) {
    sk::Log::Error("[{0}] AI driver without CarController", GetGameObject().Name);
    SetEnabled(false);
    return false;
  }
  Car->SetCarControl(this);
  return true;
}

void BaseAIControl::Start() {
  if (!BindCar()) return;
  if (AIConfigAsset) {
    // This pointer aims at the asset's AIConfig member but shares ownership of the whole asset,
    // which keeps the settings valid.
    BaseAIConfig = std::shared_ptr<::BaseAIConfig>(AIConfigAsset.Asset, &AIConfigAsset->AIConfig);
  } else {
    sk::Log::Error("AIConfig not found");
    BaseAIConfig = std::make_shared<::BaseAIConfig>();
  }
}

void BaseAIControl::OnTriggerEnter(sk::Collider& other) {
  AITrigger* trigger = other.GetGameObject().GetComponent<AITrigger>();
  if (trigger && trigger != ActiveTrigger.Get()) SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(sk::Collider& other) {
  const AITrigger* active = ActiveTrigger.Get();
  // Where volumes overlap, entering the second has already replaced the first, so the late exit
  // from the first changes nothing.
  if (active && &other.GetGameObject() == &active->GetGameObject()) SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* t) {
  // The old boost goes off before the new volume draws, so a boost just won is not cancelled.
  if (const AITrigger* current = ActiveTrigger.Get(); current && boost_ && current->Boost()) boost_ = false;
  ActiveTrigger = t;
  if (t && t->BoostProbability > 0.0f) {
    // The draw lies in [0, 1] with both ends included, so a certain volume is taken as certain
    // rather than failing on a draw of exactly 1.
    const float r = sk::Random::Global().Value();
    if (r < t->BoostProbability || t->BoostProbability >= 1.0f) boost_ = true;
  }
}

void BaseAIControl::UpdateStuck(bool& reverse, float& reverseTimer, float lastReverceTime, float reverseVertical) {
  // Vertical() is a magnitude, so holding the brake at a standstill counts as stuck too.
  const bool stuck = Vertical() > 0.1f && Car && Car->CurrentSpeed() < 1.0f;
  if (!stuck) {
    reverseTimer = 0.0f;
    return;
  }
  if (reverseTimer < ReverceWaitTime()) {
    reverseTimer += sk::Engine::Clock().FixedDeltaTime();
    return;
  }
  // With a 6 s window and a reversal that ended at 20 s, a wait running out at 25 s resets the
  // car; at 27 s it reverses again.
  if (sk::Engine::Clock().GameTime() - lastReverceTime > BetweenReverceTimeForReset()) {
    SetHorizontal(-Horizontal());
    SetVertical(reverseVertical);
    reverseTimer = 0.0f;
    reverse = true;
  } else {
    SetHorizontal(0.0f);
    SetVertical(0.0f);
    Car->ResetVehicle();
    ++Resets;
    reverseTimer = 0.0f;
  }
}

void BaseAIControl::UpdateReverse(bool& reverse, float& reverseTimer, float& lastReverceTime) {
  if (reverseTimer < ReverceTime()) {
    reverseTimer += sk::Engine::Clock().FixedDeltaTime();
  } else {
    lastReverceTime = sk::Engine::Clock().GameTime();
    reverseTimer = 0.0f;
    reverse = false;
  }
}

void BaseAIControl::DrawDebug(sk::DebugLines& lines) {
  sk::Vec3 point;
  if (AimPoint(point)) {
    lines.Line(GetTransform().Position(), point, AimColor);
    lines.Cross(point, 0.8f, AimColor);
  }
  for (const SightRay& ray : sight_) {
    lines.Line(ray.Origin, ray.End, ray.Hit ? SightHitColor : SightClearColor);
    if (ray.Hit) lines.Cross(ray.End, 0.3f, SightHitColor);
  }
}

void BaseAIControl::NoteSightRay(size_t slot, const sk::Vec3& origin, const sk::Vec3& direction, float length, bool hit,
                                 const sk::RaycastHit& found) {
  if (sight_.size() <= slot) sight_.resize(slot + 1);
  SightRay& ray = sight_[slot];
  ray.Origin = origin;
  ray.Hit = hit;
  const float norm = sk::VecMath::Magnitude(direction);
  // The direction may be of any length, so it is scaled to the ray's; a zero one ends at the
  // origin.
  ray.End = hit ? found.Point : norm > 0.0f ? origin + direction * (length / norm) : origin;
}

SK_REGISTER_TYPE(BaseAIControl);
