/*
 * Drives a wheeled vehicle from the input axes and moves a follow camera with it. Update handles
 * the one-shot keys: viewpoint change, loading scene 0 and quitting. FixedUpdate moves the camera,
 * steers and poses the visible parts, then sets the motor torque. The two share
 * currentCameraTarget, which Update changes and the camera step reads. Wheel slots 0 and 1 are
 * treated as the front pair and later slots as the rear.
 */
#include "scenery/TractorController.h"

#include <algorithm>

#include "engine/core/VecMath.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"

namespace {

// The wheel slot, or null when the list is shorter or the slot empty.
template <typename T>
T* InSlot(const std::vector<sk::Ref<T>>& list, int index) {
  // Only the upper bound is tested, so the index must not be negative; the callers pass loop
  // counters that start at 0.
  return index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].Get() : nullptr;
}

}  // namespace

void TractorController::Start() {
  // Replaces an authored index whenever viewpoints exist. With an empty list the index stays as it
  // was, and a negative one makes Space do nothing.
  if (!cameraTargets.empty()) currentCameraTarget = 0;
  // LocalPosition is relative to the marker's own parent, so the marker is expected to sit
  // directly under this object.
  if (auto* body = GetComponent<sk::Rigidbody>(); body && centerOfMass)
    body->SetCenterOfMass(centerOfMass->LocalPosition());
}

void TractorController::Update() {
  if (sk::Input::GetKeyDown(sk::KeyCode::Space) && currentCameraTarget >= 0) {
    ++currentCameraTarget;
    // Wraps to the first viewpoint: with three of them the index runs 0, 1, 2, 0.
    if (currentCameraTarget >= static_cast<int>(cameraTargets.size())) currentCameraTarget = 0;
  }
  if (sk::Input::GetKeyDown(sk::KeyCode::R))
    if (sk::SceneManager* scenes = sk::SceneManager::Current()) scenes->LoadScene(0);
  if (sk::Input::GetKeyDown(sk::KeyCode::Escape)) sk::Engine::Get().RequestQuit();
}

void TractorController::FixedUpdate() {
  FollowWithCamera();
  Steer(sk::Input::GetAxis("Horizontal"));
  Thrust(sk::Input::GetAxis("Vertical"));
}

void TractorController::FollowWithCamera() {
  // The range check also covers an empty list, where index 0 would already be out of bounds.
  if (!followCamera || currentCameraTarget < 0 || currentCameraTarget >= static_cast<int>(cameraTargets.size())) return;
  sk::Transform* viewpoint = cameraTargets[static_cast<size_t>(currentCameraTarget)].Get();
  if (!viewpoint) return;
  sk::Transform& camera = followCamera->GetTransform();
  const float t = std::clamp(sk::Engine::Clock().FixedDeltaTime() * CameraFollowRate, 0.0f, 1.0f);
  camera.SetPosition(sk::VecMath::Lerp(camera.Position(), viewpoint->Position(), t));
  // Only the position is eased. The aim is taken afresh from the new position, so the camera faces
  // the vehicle even while it is still catching up.
  camera.LookAt(GetTransform().Position());
}

void TractorController::Steer(float value) {
  // The axis value scales the full lock: with maxSteer at 30, a value of −0.5 gives −15 degrees.
  const float angle = maxSteer * value;
  for (int i = 0; i < 2; ++i)
    if (sk::PhysicsWheel* wheel = InSlot(wheelColliders, i)) wheel->SteerAngle = angle;
  // The models copy the pose the physics wheels report, so they follow the simulation and not the
  // input. A slot lacking either its wheel or its model is skipped, which allows short lists and
  // gaps.
  for (int i = 0; i < WheelCount; ++i) {
    sk::PhysicsWheel* wheel = InSlot(wheelColliders, i);
    sk::GameObject* model = InSlot(wheelMeshes, i);
    if (!wheel || !model) continue;
    sk::Vec3 position;
    sk::Quat rotation;
    wheel->GetWorldPose(position, rotation);
    model->GetTransform().SetPositionAndRotation(position, rotation);
  }
  if (steeringWheelMesh) {
    sk::Transform& t = steeringWheelMesh->GetTransform();
    const sk::Vec3 e = t.LocalEulerAngles();
    // The steering wheel turns about its local z axis and the holders below about their local y,
    // with the other two angles kept. At a ratio of 2, a 15 degree steer turns the wheel model by
    // 30.
    t.SetLocalEulerAngles(sk::Vec3(e.x, e.y, angle * steeringWheelRatio));
  }
  for (const sk::Ref<sk::GameObject>& holder : {leftWheelHolderMesh, rightWheelHolderMesh}) {
    if (!holder) continue;
    sk::Transform& t = holder->GetTransform();
    const sk::Vec3 e = t.LocalEulerAngles();
    t.SetLocalEulerAngles(sk::Vec3(e.x, angle * frontWheelHolderRatio, e.z));
  }
}

void TractorController::Thrust(float value) {
  // Each driven wheel gets this full amount; it is not divided among them, so enabling the second
  // axle adds torque instead of sharing it. A negative axis value reverses it.
  const float torque = maxTorque * value;
  for (int i = 0; i < WheelCount; ++i) {
    const bool driven = i < 2 ? frontWheelDrive : rearWheelDrive;
    if (!driven) continue;
    if (sk::PhysicsWheel* wheel = InSlot(wheelColliders, i)) wheel->MotorTorque = torque;
  }
}

void TractorController::Reflect(sk::Reflector<TractorController>& r) {
  r.Field("frontWheelDrive", &TractorController::frontWheelDrive);
  r.Field("rearWheelDrive", &TractorController::rearWheelDrive);
  r.Field("wheelMeshes", &TractorController::wheelMeshes);
  r.Field("wheelColliders", &TractorController::wheelColliders);
  r.Field("steeringWheelMesh", &TractorController::steeringWheelMesh);
  r.Field("leftWheelHolderMesh", &TractorController::leftWheelHolderMesh);
  r.Field("rightWheelHolderMesh", &TractorController::rightWheelHolderMesh);
  r.Field("steeringWheelRatio", &TractorController::steeringWheelRatio);
  r.Field("frontWheelHolderRatio", &TractorController::frontWheelHolderRatio);
  r.Field("centerOfMass", &TractorController::centerOfMass);
  r.Field("maxSteer", &TractorController::maxSteer);
  r.Field("maxTorque", &TractorController::maxTorque);
  r.Field("followCamera", &TractorController::followCamera);
  r.Field("cameraTargets", &TractorController::cameraTargets);
  r.Field("currentCameraTarget", &TractorController::currentCameraTarget);
}

SK_REGISTER_TYPE(TractorController);
