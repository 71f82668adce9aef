#pragma once
// The player camera on a flat floor for the camera tests: an engine with a physics world and
// the input module, the saved data kept in memory, a car of the game's templates driven by the
// real player input (UserInput), and a camera rig described in code with views of known poses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "engine/core/VecMath.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/store/Store.h"
#include "input/UserInput.h"
#include "vehicle/CarController.h"

namespace cameratest {

constexpr double Frame = 1.0 / 50.0;
// The floor and the walls of the tests are on the static layer 0; the cars on layer 8.
constexpr int StaticMask = 1 << 0;

// The arm-end pose of a view for the smallest and for the largest vehicle.
struct ViewPoses {
  sk::Vec3 MinPosition;
  float MinPitch = 0.0f;
  sk::Vec3 MaxPosition;
  float MaxPitch = 0.0f;
};

// View i of the test rigs: behind and above the pivot, farther for larger i; the max pose
// twice as far as the min pose.
inline ViewPoses TestView(int i) {
  const sk::Vec3 min(0.0f, 1.5f + i, -6.0f - 2.0f * i);
  return {min, 10.0f + i, min * 2.0f, 20.0f + i};
}

inline sk::Json Vec(const sk::Vec3& v) { return {v.x, v.y, v.z}; }

// A rig root "CameraRig" with the controller and the pivots; `views` views of TestView poses
// (on top of the defaults of CameraPreset), each changed by `editView(i, json)`; `editRig`
// may change the controller's entry.
template <typename EditView, typename EditRig>
sk::Json RigJson(int views, EditView editView, EditRig editRig) {
  const std::string pitch = "CameraRig/Yaw/Pitch/";
  sk::Json presets = sk::Json::array();
  sk::Json camera = {{"name", "Camera"}, {"components", sk::Json::array({{{"type", "Camera"}}})}};
  sk::Json shake = {{"name", "Shake"}, {"children", sk::Json::array({camera})}};
  sk::Json arm = {{"name", "Arm"}, {"children", sk::Json::array({shake})}};
  sk::Json pitchChildren = sk::Json::array({arm});
  for (int i = 0; i < views; ++i) {
    const ViewPoses poses = TestView(i);
    const std::string min = "View" + std::to_string(i) + "Min", max = "View" + std::to_string(i) + "Max";
    pitchChildren.push_back(
        {{"name", min}, {"position", Vec(poses.MinPosition)}, {"rotation", {poses.MinPitch, 0, 0}}});
    pitchChildren.push_back(
        {{"name", max}, {"position", Vec(poses.MaxPosition)}, {"rotation", {poses.MaxPitch, 0, 0}}});
    sk::Json preset = {{"PresetName", "View " + std::to_string(i)},
                       {"MinCameraLocalPosition", {{"ref", pitch + min}}},
                       {"MaxCameraLocalPosition", {{"ref", pitch + max}}},
                       {"EnableRotation", true}};
    editView(i, preset);
    presets.push_back(preset);
  }
  sk::Json controller = {{"type", "CameraController"},
                         {"CameraPresets", presets},
                         {"HorizontalRotation", {{"ref", "CameraRig/Yaw"}}},
                         {"VerticalRotation", {{"ref", "CameraRig/Yaw/Pitch"}}},
                         {"CameraViewTransform", {{"ref", pitch + "Arm"}}},
                         {"CameraShakeTransform", {{"ref", pitch + "Arm/Shake"}}},
                         {"MainCamera", {{"ref", pitch + "Arm/Shake/Camera"}, {"component", "Camera"}}},
                         {"ObstacleMask", StaticMask}};
  editRig(controller);
  sk::Json pitchPivot = {{"name", "Pitch"}, {"children", pitchChildren}};
  sk::Json yawPivot = {{"name", "Yaw"}, {"children", sk::Json::array({pitchPivot})}};
  return {
      {"name", "CameraRig"}, {"components", sk::Json::array({controller})}, {"children", sk::Json::array({yawPivot})}};
}
inline sk::Json RigJson(int views) {
  return RigJson(
      views, [](int, sk::Json&) {}, [](sk::Json&) {});
}

class CameraScene {
 public:
  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::Input& input = engine.AddModule<sk::Input>();
  CarController* Car = nullptr;
  UserInput* Driver = nullptr;
  CameraController* Camera = nullptr;

  CameraScene() {
    sk::Store::Default().Open(":memory:");
    sk::GameObject* floor = sk::GameObject::Create("Floor");
    floor->GetTransform().SetPosition(sk::Vec3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(2000.0f, 1.0f, 2000.0f));
    sk::SceneLoader::Instantiate(sk::Json{{"template", "templates/GroundDetection.json"}}, "ground detection");
  }
  ~CameraScene() { sk::Store::Default().Open(":memory:"); }

  // A car of the game's templates standing at `position`, heading `heading` degrees.
  CarController* MakeCar(const std::string& path = "templates/cars/SportsCar.json",
                         const sk::Vec3& position = sk::Vec3(0.0f, 0.05f, 0.0f), float heading = 0.0f) {
    sk::GameObject* object = sk::SceneLoader::Instantiate(
        sk::Json{{"template", path}, {"name", "Car_0"}, {"position", Vec(position)}, {"rotation", {0, heading, 0}}},
        path);
    EXPECT_NE(object, nullptr) << path;
    Car = object ? object->GetComponent<CarController>() : nullptr;
    return Car;
  }

  // The rig of `description` and a player input, both bound to the car as the player set-up
  // binds them (the input first, so it is the car's driver).
  CameraController* MakeRig(const sk::Json& description) {
    sk::GameObject* player = sk::GameObject::Create("PlayerController");
    Driver = player->AddComponent<UserInput>();
    sk::GameObject* rig = sk::SceneLoader::Instantiate(description, "camera rig", &player->GetTransform());
    EXPECT_NE(rig, nullptr);
    Camera = rig ? rig->GetComponent<CameraController>() : nullptr;
    if (!Camera) return nullptr;
    if (Car) {
      Driver->Initialize(Car);
      Camera->Initialize(Car);
    }
    return Camera;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Frame);
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / Frame + 0.5)); }

  // The rig's parts.
  sk::Transform& Pivot() const { return Camera->GetTransform(); }
  sk::Transform& Yaw() const { return *Camera->HorizontalRotation; }
  sk::Transform& Pitch() const { return *Camera->VerticalRotation; }
  sk::Transform& Arm() const { return *Camera->CameraViewTransform; }
  sk::Transform& Shake() const { return *Camera->CameraShakeTransform; }
};

// The yaw of a rotation about world up in −180 … 180 degrees (the angle of its forward axis).
inline float YawOf(const sk::Quat& rotation) {
  const sk::Vec3 forward = sk::VecMath::Rotate(rotation, sk::VecMath::Forward);
  return sk::VecMath::SignedAngle(sk::VecMath::Forward, sk::Vec3(forward.x, 0.0f, forward.z), sk::VecMath::Up);
}

// The signed pitch of a rotation about its own x axis in −180 … 180 degrees.
inline float PitchOf(const sk::Quat& rotation) {
  float x = sk::VecMath::EulerAngles(rotation).x;
  return x > 180.0f ? x - 360.0f : x;
}

}  // namespace cameratest
