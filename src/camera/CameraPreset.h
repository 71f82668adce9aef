#pragma once
// One view of the player camera: where the arm end sits for the smallest and the largest
// vehicle, how the rig follows and turns, the field of view with and without boost, the
// speed shake and the G-force offset. Plain data set in the rig template.
//
// The two poses are authored as marker objects under the same parent as the arm end
// (CameraViewTransform); Init reads their local poses and removes the markers, and the
// controller then applies a blend of the two as the arm end's local pose, by vehicle size.
#include <string>

#include "engine/core/Types.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

class CameraPreset {
 public:
  // Label of the view.
  std::string PresetName;
  // Marker of the arm-end pose for the smallest vehicle; required.
  sk::Ref<sk::Transform> MinCameraLocalPosition;
  // Marker of the arm-end pose for the largest vehicle; without one every size uses the min pose.
  sk::Ref<sk::Transform> MaxCameraLocalPosition;
  // Vehicle sizes (m) that use the min and the max pose; sizes between blend the two.
  float MinTargetVehicleSize = 5.0f;
  float MaxTargetVehicleSize = 40.0f;

  // G-force offset: the arm end slides back when the car speeds up and forward when it slows.
  bool EnableGForceOffset = false;
  // Offset (m) per unit of filtered speed change per physics step, speeding up and slowing down.
  float AccelerationGForceMultiplier = 20.0f;
  float BrakeGForceMultiplier = 10.0f;
  // Filter factor of the speed change, per physics step.
  float GForceLerp = 0.01f;

  // Lead the target point by the velocity and follow it smoothly; when false the pivot sits
  // exactly on the target point.
  bool EnableVelocityOffset = true;
  // Follow speed (per second) in automatic mode and while the view is rotated by hand.
  float SetPositionSpeed = 10.0f;
  float RotatedManuallySetPositionSpeed = 50.0f;
  // Seconds of velocity added to the target point.
  float VelocityMultiplier = 0.0f;

  // The view swings behind the travel direction and can be dragged; when false it keeps a
  // fixed world yaw (identity) and zero pitch.
  bool EnableRotation = false;
  // Pitch limits (degrees, positive looks down).
  float MinVerticalAngle = -15.0f;
  float MaxVerticalAngle = 40.0f;
  // Horizontal distance (m) between pivot and target point below which the automatic yaw and
  // pitch are left as they are (a car at rest gives no direction).
  float MinDistanceForRotation = 0.1f;
  // Easing rate of yaw and pitch, per second.
  float SetRotationSpeed = 5.0f;
  // Share of the drift angle (heading to travel direction) added to the yaw.
  float AdditionalRotationMultiplier = 0.5f;

  // Field of view (degrees) without boost and at full boost throttle, and its easing rate.
  float StandardFOV = 60.0f;
  float BoostFOV = 75.0f;
  float ChangeFovSpeed = 5.0f;

  // Speed shake of the camera: amplitude in x and y (m), speed of the offset (m/s), and the
  // speeds (m/s) where it starts and where it is full.
  bool EnableShake = true;
  sk::Vec2 ShakeCameraRadius{0.08f, 0.08f};
  float ShakeSpeed = 1.0f;
  float MinSpeedForStartShake = 15.0f;
  float MaxSpeedForMaxShake = 60.0f;

  // Reads the two poses from the markers and destroys the markers' objects. Without a max
  // marker the max pose is the min pose. False (poses left at the origin) without a min marker.
  bool Init();

  // The arm-end pose for a vehicle of the given size: sizes are clamped to
  // [MinTargetVehicleSize, MaxTargetVehicleSize] and blend the min pose into the max pose
  // (position linearly, rotation by normalised linear interpolation). Sizes limits that are not
  // in increasing order give the min pose.
  sk::Vec3 GetLocalPosition(float targetSize) const;
  sk::Quat GetLocalRotation(float targetSize) const;

  // The poses read by Init.
  const sk::Vec3& GetMinLocalPosition() const { return minLocalPosition_; }
  const sk::Quat& GetMinLocalRotation() const { return minLocalRotation_; }
  const sk::Vec3& GetMaxLocalPosition() const { return maxLocalPosition_; }
  const sk::Quat& GetMaxLocalRotation() const { return maxLocalRotation_; }

  static void Reflect(sk::Reflector<CameraPreset>& r);

 private:
  // Share of the way from the min pose to the max pose for a vehicle size, 0 … 1.
  float SizeShare(float targetSize) const;

  sk::Vec3 minLocalPosition_{0.0f};
  sk::Quat minLocalRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  sk::Vec3 maxLocalPosition_{0.0f};
  sk::Quat maxLocalRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};
