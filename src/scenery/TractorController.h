#pragma once
// A tractor that drives on its own simple model, apart from the game's cars: two input axes
// steer the front pair of physics wheels and drive the front and/or rear pair with a motor
// torque; the wheel models, the steering wheel and the front wheel holders follow; an optional
// follow camera eases toward one of several viewpoints (Space picks the next) and looks at the
// tractor. R goes back to the garage, Escape quits.
//
//        [0]----[1]      front: steered, driven with frontWheelDrive
//         |  cab |
//        [2]----[3]      rear (the big ones): driven with rearWheelDrive
//
// Model slot k follows physics wheel k. There is no brake and no reverse gear: a negative
// throttle is a negative torque.
#include <vector>

#include "engine/physics/PhysicsWheel.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

class TractorController : public sk::Component {
 public:
  static constexpr int WheelCount = 4;
  // Approach rate of the follow camera toward its viewpoint, per second.
  static constexpr float CameraFollowRate = 2.5f;

  bool frontWheelDrive = true;
  bool rearWheelDrive = true;
  std::vector<sk::Ref<sk::GameObject>> wheelMeshes = std::vector<sk::Ref<sk::GameObject>>(WheelCount);
  std::vector<sk::Ref<sk::PhysicsWheel>> wheelColliders = std::vector<sk::Ref<sk::PhysicsWheel>>(WheelCount);
  // Optional models that turn with the steering.
  sk::Ref<sk::GameObject> steeringWheelMesh;
  sk::Ref<sk::GameObject> leftWheelHolderMesh;
  sk::Ref<sk::GameObject> rightWheelHolderMesh;
  float steeringWheelRatio = 1.0f;     // steering-wheel degrees per degree of wheel steer
  float frontWheelHolderRatio = 1.0f;  // wheel-holder degrees per degree of wheel steer
  // Its local position becomes the body's centre of mass.
  sk::Ref<sk::Transform> centerOfMass;
  float maxSteer = 40.0f;    // degrees at full axis
  float maxTorque = 100.0f;  // N·m at full axis
  sk::Ref<sk::Camera> followCamera;
  std::vector<sk::Ref<sk::Transform>> cameraTargets;
  int currentCameraTarget = -1;  // -1: no viewpoint

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // value in [-1, 1].
  void Steer(float value);
  void Thrust(float value);

  static void Reflect(sk::Reflector<TractorController>& r);

 private:
  void FollowWithCamera();
};
