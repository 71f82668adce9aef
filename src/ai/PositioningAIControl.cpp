#include "ai/PositioningAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

void PositioningAIControl::Reflect(sk::Reflector<PositioningAIControl>& r) {
  r.Base<BaseAIControl>();
  r.Field("AIPath", &PositioningAIControl::AIPath);
}

bool PositioningAIControl::StepAlongPath() {
  if (Finished()) {
    SetHandBrake(true);
    SetHorizontal(0.0f);
    SetVertical(0.0f);
    return false;
  }
  PositioningAIControl::FixedUpdate();
  if (Reverse) {
    UpdateReverse(Reverse, ReverseTimer, LastReverceTime);
    return false;
  }
  return true;
}

void PositioningAIControl::AimAhead(float v) {
  targetPoint_ = AIPath->GetRoutePoint(ProgressDistance + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
  turnPredictionPoint_ =
      AIPath->GetRoutePoint(ProgressDistance + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);
}

float PositioningAIControl::TurnFactor(float absBearing) const {
  const float lookAngle = LookAngleSppedFactor();
  return lookAngle > 0.0f ? sk::Mathf::Clamp(std::abs(1.0f - absBearing / lookAngle), 0.0f, 1.0f) : 1.0f;
}

bool PositioningAIControl::Finished() const {
  const ::AIPath* path = AIPath.Get();
  if (!path) return true;
  return !path->LoopedPath && ProgressDistance >= path->Length();
}

void PositioningAIControl::Start() {
  // An authored path without a route (it reported itself at creation) is no path to follow.
  if (!AIPath || !AIPath->HasRoute()) AIPath = ::AIPath::FirstPath();
  if (!AIPath || !AIPath->HasRoute()) {
    AIPath.Reset();
    sk::Log::Error("AIPath not found");
    SetEnabled(false);
    return;
  }
  if (!AIConfigAsset) AIConfigAsset = AIPath->AIConfigAsset;
  if (!AIConfigAsset) {
    sk::Log::Error("AIConfig not found");
    SetEnabled(false);
    return;
  }
  BaseAIConfig = std::shared_ptr<::BaseAIConfig>(AIConfigAsset.Asset, &AIConfigAsset->AIConfig);
  ProgressPoint = AIPath->GetRoutePoint(0.0f);
  if (!BindCar()) return;

  const sk::Vec3 p = GetTransform().Position();
  float best = sk::VecMath::SqrMagnitude(AIPath->GetRoutePoint(0.0f).Position - p);
  float bestDist = 0.0f;
  const float length = AIPath->Length();
  // Counted in whole steps, so a long path does not drift off the 0.5 m grid.
  for (int step = 1; static_cast<float>(step - 1) * ProgressStep < length; ++step) {
    const float d = static_cast<float>(step) * ProgressStep;
    const float distance = sk::VecMath::SqrMagnitude(AIPath->GetRoutePoint(d).Position - p);
    if (distance < best) {
      best = distance;
      bestDist = d;
    }
  }
  ProgressDistance = bestDist;
  ProgressPoint = AIPath->GetRoutePoint(bestDist);
}

void PositioningAIControl::FixedUpdate() {
  ::AIPath* path = AIPath.Get();
  if (!path || !Car) return;
  const sk::Vec3 p = GetTransform().Position();
  const double advance = std::max(ProgressStep, Car->CurrentSpeed() * sk::Engine::Clock().FixedDeltaTime());
  // The point can only be behind the car for part of a lap: a car far off a strangely shaped
  // route stops the search after one lap instead of hanging the step.
  const int maxSteps = static_cast<int>(std::ceil(path->Length() / ProgressStep)) + 1;
  for (int steps = 0; steps < maxSteps && sk::VecMath::Dot(ProgressPoint.Position - p, ProgressPoint.Direction) < 0.0f;
       ++steps) {
    ProgressDistance += advance;
    ProgressPoint = path->GetRoutePoint(ProgressDistance);
  }
  SpeedLimit = ProgressPoint.SpeedLimit;
}

SK_REGISTER_TYPE(PositioningAIControl);
