// The player rig's root: binding a vehicle binds the rig's parts in their order; a rig without
// a vehicle logs the error and removes itself, whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PlayerController.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/VehicleController.h"

// A rig part that notes the order in which parts were bound, and with what.
class RecordingRigPart : public InitializePlayer {
 public:
  inline static std::vector<std::string> Bound;

  bool Initialize(VehicleController* vehicle) override {
    if (!InitializePlayer::Initialize(vehicle)) return false;
    Bound.push_back(GetGameObject().Name + ":" + vehicle->GetGameObject().Name);
    return true;
  }
  static void Reflect(sk::Reflector<RecordingRigPart>& r) { r.Base<InitializePlayer>(); }
};
SK_REGISTER_TYPE(RecordingRigPart);

namespace {

// A rig as the templates build it: the root lists its input (on the root), the dashboard and
// the camera, in that order, and once more itself, which must not make it bind itself again.
constexpr const char* RigDescription = R"({
  "name": "PlayerController",
  "components": [
    {"type": "PlayerController", "InitializeObjects": [
      {"ref": "PlayerController", "component": "RecordingRigPart"},
      {"ref": "PlayerController/GamePanelUI", "component": "RecordingRigPart"},
      {"ref": "PlayerController/CameraRig", "component": "RecordingRigPart"},
      {"ref": "PlayerController", "component": "PlayerController"}]},
    {"type": "RecordingRigPart"}
  ],
  "children": [
    {"name": "CameraRig", "components": [{"type": "RecordingRigPart"}]},
    {"name": "GamePanelUI", "components": [{"type": "RecordingRigPart"}]}
  ]
})";

class PlayerControllerTest : public ::testing::Test {
 protected:
  PlayerControllerTest() {
    RecordingRigPart::Bound.clear();
    rig = sk::SceneLoader::Instantiate(sk::Json::parse(RigDescription), "rig");
  }

  sk::Engine engine;
  sk::GameObject* rig = nullptr;
};

TEST_F(PlayerControllerTest, BindsTheVehicleThenEveryPartInListOrder) {
  ASSERT_NE(rig, nullptr);
  auto* controller = rig->GetComponent<PlayerController>();
  ASSERT_NE(controller, nullptr);
  sk::GameObject* carObject = sk::GameObject::Create("Car_3");
  auto* vehicle = carObject->AddComponent<VehicleController>();

  EXPECT_TRUE(controller->Initialize(vehicle));
  EXPECT_TRUE(controller->IsInitialized);
  EXPECT_EQ(controller->Vehicle.Get(), vehicle);
  EXPECT_FALSE(controller->Car) << "a vehicle that is not a car";
  EXPECT_EQ(RecordingRigPart::Bound,
            (std::vector<std::string>{"PlayerController:Car_3", "GamePanelUI:Car_3", "CameraRig:Car_3"}));
  for (auto* part : rig->GetComponentsInChildren<RecordingRigPart>()) {
    EXPECT_TRUE(part->IsInitialized) << part->GetGameObject().Name;
    EXPECT_EQ(part->Vehicle.Get(), vehicle);
  }
}

TEST_F(PlayerControllerTest, WithoutAVehicleTheWholeRigRemovesItselfAndLeavesItsPartsUnbound) {
  ASSERT_NE(rig, nullptr);
  auto* controller = rig->GetComponent<PlayerController>();
  sk::Ref<sk::GameObject> root(rig);
  sk::Ref<sk::GameObject> camera(&rig->GetTransform().Find("CameraRig")->GetGameObject());
  sk::LogCapture capture;

  EXPECT_FALSE(controller->Initialize(nullptr));
  EXPECT_FALSE(controller->IsInitialized);
  EXPECT_TRUE(capture.Contains("Error initialize player: Car is null"));
  EXPECT_TRUE(RecordingRigPart::Bound.empty());

  engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(root);
  EXPECT_FALSE(camera);
}

}  // namespace
