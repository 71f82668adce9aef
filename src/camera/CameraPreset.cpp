/*
 * Turns two marker transforms into a camera pose that depends on the size of the vehicle. Init has
 * to run first: it copies the marker poses into the preset and destroys the marker objects. After
 * that the two getters blend the stored poses by the share that SizeShare works out.
 */
#include "camera/CameraPreset.h"

#include <algorithm>

#include "engine/core/VecMath.h"
#include "engine/scene/GameObject.h"

// Without a min marker it returns false and leaves the stored poses as they were; a missing max
// marker merely makes the pose the same for every size.
bool CameraPreset::Init() {
  sk::Transform* minMarker = MinCameraLocalPosition.Get();
  if (!minMarker) return false;
  // The pose must be copied before the marker is destroyed, as the getters read only these copies.
  minLocalPosition_ = minMarker->LocalPosition();
  minLocalRotation_ = minMarker->LocalRotation();
  sk::GameObject::Destroy(&minMarker->GetGameObject());
  if (sk::Transform* maxMarker = MaxCameraLocalPosition.Get()) {
    maxLocalPosition_ = maxMarker->LocalPosition();
    maxLocalRotation_ = maxMarker->LocalRotation();
    // One transform may serve as both markers, and its object must then not be destroyed twice.
    if (maxMarker != minMarker) sk::GameObject::Destroy(&maxMarker->GetGameObject());
  } else {
    maxLocalPosition_ = minLocalPosition_;
    maxLocalRotation_ = minLocalRotation_;
  }
  return true;
}

float CameraPreset::SizeShare(float targetSize) const {
  // The blend divides by the span of sizes: without one there is only the min pose.
  if (!(MaxTargetVehicleSize > MinTargetVehicleSize)) return 0.0f;
  const float size = std::clamp(targetSize, MinTargetVehicleSize, MaxTargetVehicleSize);
  // With limits of 4 and 12, a size of 6 gives 2 / 8 = 0.25, while 3 gives 0 and 20 gives 1.
  return std::clamp((size - MinTargetVehicleSize) / (MaxTargetVehicleSize - MinTargetVehicleSize), 0.0f, 1.0f);
}

sk::Vec3 CameraPreset::GetLocalPosition(float targetSize) const {
  // From a min pose of (0, 2, -6) and a max pose of (0, 4, -10), a share of 0.25 gives (0, 2.5,
  // -7).
  return minLocalPosition_ + (maxLocalPosition_ - minLocalPosition_) * SizeShare(targetSize);
}

sk::Quat CameraPreset::GetLocalRotation(float targetSize) const {
  // Uses the same share as the position, so both reach the max pose at the same size.
  return sk::VecMath::Nlerp(minLocalRotation_, maxLocalRotation_, SizeShare(targetSize));
}

// The four stored poses are not registered, since Init derives them from the markers.
void CameraPreset::Reflect(sk::Reflector<CameraPreset>& r) {
  r.Field("PresetName", &CameraPreset::PresetName);
  r.Field("MinCameraLocalPosition", &CameraPreset::MinCameraLocalPosition);
  r.Field("MaxCameraLocalPosition", &CameraPreset::MaxCameraLocalPosition);
  r.Field("MinTargetVehicleSize", &CameraPreset::MinTargetVehicleSize);
  r.Field("MaxTargetVehicleSize", &CameraPreset::MaxTargetVehicleSize);
  r.Field("EnableGForceOffset", &CameraPreset::EnableGForceOffset);
  r.Field("AccelerationGForceMultiplier", &CameraPreset::AccelerationGForceMultiplier);
  r.Field("BrakeGForceMultiplier", &CameraPreset::BrakeGForceMultiplier);
  r.Field("GForceLerp", &CameraPreset::GForceLerp);
  r.Field("EnableVelocityOffset", &CameraPreset::EnableVelocityOffset);
  r.Field("SetPositionSpeed", &CameraPreset::SetPositionSpeed);
  r.Field("RotatedManuallySetPositionSpeed", &CameraPreset::RotatedManuallySetPositionSpeed);
  r.Field("VelocityMultiplier", &CameraPreset::VelocityMultiplier);
  r.Field("EnableRotation", &CameraPreset::EnableRotation);
  r.Field("MinVerticalAngle", &CameraPreset::MinVerticalAngle);
  r.Field("MaxVerticalAngle", &CameraPreset::MaxVerticalAngle);
  r.Field("MinDistanceForRotation", &CameraPreset::MinDistanceForRotation);
  r.Field("SetRotationSpeed", &CameraPreset::SetRotationSpeed);
  r.Field("AdditionalRotationMultiplier", &CameraPreset::AdditionalRotationMultiplier);
  r.Field("StandardFOV", &CameraPreset::StandardFOV);
  r.Field("BoostFOV", &CameraPreset::BoostFOV);
  r.Field("ChangeFovSpeed", &CameraPreset::ChangeFovSpeed);
  r.Field("EnableShake", &CameraPreset::EnableShake);
  r.Field("ShakeCameraRadius", &CameraPreset::ShakeCameraRadius);
  r.Field("ShakeSpeed", &CameraPreset::ShakeSpeed);
  r.Field("MinSpeedForStartShake", &CameraPreset::MinSpeedForStartShake);
  r.Field("MaxSpeedForMaxShake", &CameraPreset::MaxSpeedForMaxShake);
}
