#pragma once
// The drifting driver: follows its AIPath steering at the midpoint between its target point
// and its turn-prediction point, aims for its top speed on the straights and, in a sharp bend,
// pulls the hand brake instead of braking, so the car slides through. One forward ray, cast
// between where the car points and where it travels, finds a car ahead and makes the driver
// slow to it. A stuck car reverses at full pedal (the common stuck recovery).
#include <limits>
#include <memory>

#include "ai/DriftAIConfig.h"
#include "ai/PositioningAIControl.h"
#include "ai/RoutePoint.h"
#include "engine/core/Types.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class DriftAIControl : public PositioningAIControl {
 public:
  // The drifting settings in use: the asset's when the settings asset is a DriftAIConfigAsset
  // (shared, not copied), else the defaults.
  std::shared_ptr<::DriftAIConfig> DriftAIConfig = std::make_shared<::DriftAIConfig>();

  // The point steered to: the midpoint of the two look-ahead points.
  const sk::Vec3& TargetPointResult() const { return targetPointResult_; }

  // The rigid body the last ray cast hit (none when it hit nothing or a body-less collider),
  // and the distance of that hit (the largest float when nothing was hit).
  sk::Ref<sk::Rigidbody> AheadRB;
  float DistanceToAheadRB = std::numeric_limits<float>::max();
  // The record of the last ray cast.
  sk::RaycastHit MainHit;
  // Game time of the last cast (s).
  float LastMainHitTime = 0.0f;
  // How far ahead of the pivot the ray starts (m), from the car's size.
  float StartPointDistance = 0.0f;

  // The path driver's set-up, then the drifting settings and the ray's start distance.
  void Start() override;
  // Hand brake for good when finished; else the progress, then the reversal under way or the
  // forward step and the ray cast.
  void FixedUpdate() override;

  static void Reflect(sk::Reflector<DriftAIControl>& r);

 protected:
  bool AimPoint(sk::Vec3& point) const override {
    if (!AIPath || !Car) return false;
    point = targetPointResult_;
    return true;
  }

 private:
  void ForwardStep();
  void CastMainRay();

  sk::Vec3 targetPointResult_{0.0f};
};
