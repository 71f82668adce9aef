#pragma once
// What every AI driver shares: it sits on a car and is the car's driver (ICarControl), writing
// the six driver values every physics step; it holds its settings (BaseAIConfig, usually from
// an asset), switches the boost on in boost volumes (AITrigger), and has the stuck recovery
// the concrete drivers run after their forward driving: a car that pushes on its pedals but
// does not move first reverses for a while and, if it reversed only a short time ago, is reset.
#include <limits>
#include <memory>
#include <vector>

#include "ai/AITrigger.h"
#include "ai/BaseAIConfig.h"
#include "ai/BaseAIConfigAsset.h"
#include "engine/core/DebugDrawSource.h"
#include "engine/core/Types.h"
#include "engine/data/AssetRef.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "vehicle/CarControlValues.h"
#include "vehicle/CarController.h"

class BaseAIControl : public sk::Component, public CarControlValues, public sk::DebugDrawSource {
 public:
  // --- authored ------------------------------------------------------------------------------
  // The driver's settings asset (may be empty: path drivers then take their path's).
  sk::AssetRef<BaseAIConfigAsset> AIConfigAsset;

  // --- set in the start step -----------------------------------------------------------------
  // The settings in use: shared with the asset, not copied (the defaults until the start step,
  // or when there is no asset).
  std::shared_ptr<::BaseAIConfig> BaseAIConfig = std::make_shared<::BaseAIConfig>();
  // The car on the same object, driven by this driver.
  sk::Ref<CarController> Car;
  // The boost volume the car is in, or none.
  sk::Ref<AITrigger> ActiveTrigger;
  // How many times the stuck recovery has reset the car so far.
  int Resets = 0;

  // --- the driver values (CarControlValues; Pitch is for bikes, AI drivers leave it 0) --------
  // Both pedals as one: writing v presses the accelerator by max(0, v) and the brake by
  // max(0, −v); reading gives the pedal magnitude, Acceleration + BrakeReverse (never negative).
  float Vertical() const { return acceleration_ + brakeReverse_; }
  void SetVertical(float value);

  // --- the settings in use -------------------------------------------------------------------
  float MaxSpeed() const { return BaseAIConfig->MaxSpeed; }
  float MinSpeed() const { return BaseAIConfig->MinSpeed; }
  float ReverceWaitTime() const { return BaseAIConfig->ReverceWaitTime; }
  float ReverceTime() const { return BaseAIConfig->ReverceTime; }
  float BetweenReverceTimeForReset() const { return BaseAIConfig->BetweenReverceTimeForReset; }
  float OffsetToTargetPoint() const { return BaseAIConfig->OffsetToTargetPoint; }
  float SpeedFactorToTargetPoint() const { return BaseAIConfig->SpeedFactorToTargetPoint; }
  float OffsetTurnPrediction() const { return BaseAIConfig->OffsetTurnPrediction; }
  float SpeedFactorToTurnPrediction() const { return BaseAIConfig->SpeedFactorToTurnPrediction; }
  float LookAngleSppedFactor() const { return BaseAIConfig->LookAngleSppedFactor; }
  float SetSteerAngleMultiplayer() const { return BaseAIConfig->SetSteerAngleMultiplayer; }

  // The game time a driver's last reversal ended at before it has ever reversed: minus
  // infinity, so the first time a car is stuck it reverses, whenever that is; only a car stuck
  // again soon after a reversal is reset. (A reset in place does not free a car wedged against a
  // wall at the start of a level; reversing does.) Every driver's LastReverceTime starts here.
  static constexpr float NeverReversed = -std::numeric_limits<float>::infinity();

  // Signed angle (degrees, about up, positive to the right) from the car's forward axis to a
  // world point laid flat in the car's frame: how far the driver must turn to face it.
  float Bearing(const sk::Vec3& worldPoint) const;

  // Leaves the current boost volume (switching off the boost it gave) and enters t (null:
  // none); a boost volume switches the boost on with its probability.
  void SetActiveTrigger(AITrigger* t);

  // --- moments -------------------------------------------------------------------------------
  // Binds to the car and takes the settings (the pursuit driver uses it as it is).
  void Start() override;
  // Nothing here; the concrete drivers compute their inputs.
  void FixedUpdate() override {}
  // Boost volumes coming and going.
  void OnTriggerEnter(sk::Collider& other) override;
  void OnTriggerExit(sk::Collider& other) override;

  // Debug drawing: a magenta line from the car to the point it steers at, and its sight rays
  // as last cast (red up to what they hit, white where they saw nothing).
  void DrawDebug(sk::DebugLines& lines) override;
  static constexpr sk::Color AimColor{1.0f, 0.2f, 1.0f, 1.0f};
  static constexpr sk::Color SightHitColor{1.0f, 0.2f, 0.2f, 1.0f};
  static constexpr sk::Color SightClearColor{1.0f, 1.0f, 1.0f, 0.8f};

  static void Reflect(sk::Reflector<BaseAIControl>& r);

 protected:
  // The point the driver steers at; false before it has one.
  virtual bool AimPoint(sk::Vec3& point) const {
    (void)point;
    return false;
  }
  // Notes a sight ray as cast, for debug drawing; `slot` numbers the driver's rays.
  void NoteSightRay(size_t slot, const sk::Vec3& origin, const sk::Vec3& direction, float length, bool hit,
                    const sk::RaycastHit& found);

  // Makes the CarController on this object the car and this driver its driver. False (with an
  // error line, the component disabled) when the object has no car.
  bool BindCar();
  // The stuck recovery, run at the end of the forward driving once Horizontal and Vertical are
  // set. The state is the concrete driver's own. reverseVertical is the pedal written when a
  // reversal starts.
  void UpdateStuck(bool& reverse, float& reverseTimer, float lastReverceTime, float reverseVertical);
  // One physics step of a reversal under way; the inputs set when it started stay.
  void UpdateReverse(bool& reverse, float& reverseTimer, float& lastReverceTime);

 private:
  struct SightRay {
    sk::Vec3 Origin{0.0f};
    sk::Vec3 End{0.0f};  // the hit point, or the ray's far end
    bool Hit = false;
  };
  std::vector<SightRay> sight_;
};
