#pragma once
// The racing driver: follows its AIPath as fast as the path's speed limits and the coming bend
// allow, follows or overtakes cars in front by moving sideways within the path's overtaking
// zones, and recovers when stuck. Every physics step it looks at two points ahead on the path:
// a target point that it steers to (shifted sideways by its overtaking offset) and a farther
// turn-prediction point whose bearing sets how much it slows down. Three forward rays find
// obstacles ahead and two rays along the flanks find cars alongside; both sets are cast at
// fixed intervals, not every step.
#include <array>
#include <limits>
#include <memory>

#include "ai/PositioningAIControl.h"
#include "ai/RaceAIConfig.h"
#include "ai/RoutePoint.h"
#include "engine/core/Mathf.h"
#include "engine/core/Types.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class RaceAIControl : public PositioningAIControl {
 public:
  // The racing settings in use: the asset's when the settings asset is a RaceAIConfigAsset
  // (shared, not copied), else the defaults.
  std::shared_ptr<::RaceAIConfig> RaceAIConfig = std::make_shared<::RaceAIConfig>();

  // Sideways offset from the route (m), positive to the right.
  float CurrentHorizontalOffset() const { return currentHorizontalOffset_; }
  // The same offset as a world vector at the target point.
  sk::Vec3 HorizontalOffset{0.0f};

  // Rigid body of the nearest forward-ray hit at the last cast (none when that hit has no body
  // or nothing was hit), and the distance of that hit (the largest float when nothing was).
  sk::Ref<sk::Rigidbody> AheadRB;
  float DistanceToAheadCollider = std::numeric_limits<float>::max();
  // Hit records of the last casts: forward rays [0] left, [1] right, [2] centre; flank rays
  // [0] left, [1] right. A ray that hit nothing leaves an empty record (no collider).
  std::array<sk::RaycastHit, 3> MainHits{};
  std::array<sk::RaycastHit, 2> AdditionalHits{};
  // Ray origins in the car's frame, from the car's size (set in the start step).
  std::array<sk::Vec3, 3> MainHitPoints{};
  std::array<sk::Vec3, 2> AdditionalHitPoints{};
  // Game time of the last cast of each set (s).
  float LastMainHitsTime = 0.0f;
  float LastAdditionalHitsTime = 0.0f;

  // The path driver's set-up, then the racing settings and the ray origins.
  void Start() override;
  // Hand brake when finished; else the progress, then the reversal under way or the forward
  // step and the ray casts.
  void FixedUpdate() override;

  static void Reflect(sk::Reflector<RaceAIControl>& r);

 protected:
  // The route point ahead moved sideways by the overtaking offset.
  bool AimPoint(sk::Vec3& point) const override {
    if (!AIPath || !Car) return false;
    point = targetPoint_.Position + HorizontalOffset;
    return true;
  }

 private:
  void ForwardStep();
  void CastMainRays();
  void CastAdditionalRays();

  float currentHorizontalOffset_ = 0.0f;
};
