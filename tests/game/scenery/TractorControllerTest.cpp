// The tractor on its own driving model: steering of the front pair with the steering wheel and
// wheel holders following, the drive flags, the wheel models on the physics wheels, the follow
// camera's viewpoints, and the keys that leave the scene.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/VecMath.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/render/Camera.h"
#include "scenery/TractorController.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using sk::Vec3;

// A 900 kg tractor on a floor: small steered front wheels, big rear ones, a steering wheel and
// two wheel holders, and a follow camera with `viewpoints` places to be.
class Tractor : public ::testing::Test {
 protected:
  void Build(int viewpoints = 0) {
    floor = s.Floor();
    root = sk::GameObject::Create("Tractor");
    root->SetActive(false);  // fields first, then its life begins
    root->GetTransform().SetPosition(Vec3(0.0f, 1.0f, 0.0f));
    root->AddComponent<sk::BoxCollider>()->SetSize(Vec3(1.4f, 0.8f, 3.0f));
    body = root->AddComponent<sk::Rigidbody>();
    body->SetMass(900.0f);
    tractor = root->AddComponent<TractorController>();
    const std::array<Vec3, 4> mounts = {Vec3(-0.8f, 0.0f, 1.1f), Vec3(0.8f, 0.0f, 1.1f), Vec3(-0.9f, 0.2f, -1.0f),
                                        Vec3(0.9f, 0.2f, -1.0f)};
    for (int i = 0; i < 4; ++i) {
      sk::GameObject* mount = sk::GameObject::Create("Wheel" + std::to_string(i), &root->GetTransform());
      mount->GetTransform().SetLocalPosition(mounts[i]);
      wheels[i] = mount->AddComponent<sk::PhysicsWheel>();
      wheels[i]->Radius = i < 2 ? 0.45f : 0.75f;
      models[i] = sk::GameObject::Create("Model" + std::to_string(i), &root->GetTransform());
      tractor->wheelColliders[i] = wheels[i];
      tractor->wheelMeshes[i] = models[i];
    }
    steeringWheel = sk::GameObject::Create("SteeringWheel", &root->GetTransform());
    steeringWheel->GetTransform().SetLocalEulerAngles(Vec3(-30.0f, 0.0f, 0.0f));
    leftHolder = sk::GameObject::Create("HolderL", &root->GetTransform());
    rightHolder = sk::GameObject::Create("HolderR", &root->GetTransform());
    tractor->steeringWheelMesh = steeringWheel;
    tractor->leftWheelHolderMesh = leftHolder;
    tractor->rightWheelHolderMesh = rightHolder;
    sk::GameObject* com = sk::GameObject::Create("CenterOfMass", &root->GetTransform());
    com->GetTransform().SetLocalPosition(Vec3(0.0f, -0.3f, -0.4f));
    tractor->centerOfMass = &com->GetTransform();
    camera = sk::GameObject::Create("FollowCamera")->AddComponent<sk::Camera>();
    camera->GetTransform().SetPosition(Vec3(0.0f, 4.0f, -20.0f));
    tractor->followCamera = camera;
    for (int i = 0; i < viewpoints; ++i) {
      sk::GameObject* point = sk::GameObject::Create("View" + std::to_string(i), &root->GetTransform());
      point->GetTransform().SetLocalPosition(Vec3(0.0f, 3.0f + i, -8.0f));
      tractor->cameraTargets.emplace_back(&point->GetTransform());
    }
    root->SetActive(true);
  }

  sk::test::PhysicsScene s;
  sk::Input& input = s.engine.AddModule<sk::Input>();
  sk::GameObject* floor = nullptr;
  sk::GameObject* root = nullptr;
  sk::Rigidbody* body = nullptr;
  TractorController* tractor = nullptr;
  std::array<sk::PhysicsWheel*, 4> wheels{};
  std::array<sk::GameObject*, 4> models{};
  sk::GameObject* steeringWheel = nullptr;
  sk::GameObject* leftHolder = nullptr;
  sk::GameObject* rightHolder = nullptr;
  sk::Camera* camera = nullptr;
};

TEST_F(Tractor, FullRightSteersTheFrontPairAndTurnsTheSteeringWheelAndHolders) {
  Build();
  tractor->steeringWheelRatio = 1.0f;
  tractor->frontWheelHolderRatio = 0.5f;
  input.SetAxisOverride("Horizontal", 1.0f);
  s.Steps(3);
  EXPECT_FLOAT_EQ(wheels[0]->SteerAngle, 40.0f);
  EXPECT_FLOAT_EQ(wheels[1]->SteerAngle, 40.0f);
  EXPECT_FLOAT_EQ(wheels[2]->SteerAngle, 0.0f);
  EXPECT_FLOAT_EQ(wheels[3]->SteerAngle, 0.0f);
  // The steering wheel keeps its rake (x) and rolls about its own z; the holders turn about y.
  const Vec3 wheelEuler = steeringWheel->GetTransform().LocalEulerAngles();
  EXPECT_NEAR(wheelEuler.x, 330.0f, 1e-3f);
  EXPECT_NEAR(wheelEuler.z, 40.0f, 1e-3f);
  EXPECT_NEAR(leftHolder->GetTransform().LocalEulerAngles().y, 20.0f, 1e-3f);
  EXPECT_NEAR(rightHolder->GetTransform().LocalEulerAngles().y, 20.0f, 1e-3f);
  input.SetAxisOverride("Horizontal", -0.5f);
  s.Steps(1);
  EXPECT_FLOAT_EQ(wheels[0]->SteerAngle, -20.0f);
}

TEST_F(Tractor, TheCentreOfMassIsTheMarkersLocalPosition) {
  Build();
  s.Steps(1);
  const Vec3 com = body->CenterOfMass();
  EXPECT_NEAR(com.y, -0.3f, 1e-5f);
  EXPECT_NEAR(com.z, -0.4f, 1e-5f);
}

TEST_F(Tractor, EachWheelModelSitsOnItsPhysicsWheel) {
  Build();
  input.SetAxisOverride("Horizontal", 0.6f);
  input.SetAxisOverride("Vertical", 1.0f);
  s.Seconds(1.0);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Vec3 position;
    sk::Quat rotation;
    wheels[i]->GetWorldPose(position, rotation);
    // The models are placed before the step that moves the wheels on: one step of travel apart.
    EXPECT_LT(sk::VecMath::Distance(models[i]->GetTransform().Position(), position), 0.2f);
    EXPECT_GT(sk::VecMath::Dot(models[i]->GetTransform().Right(), sk::VecMath::Rotate(rotation, Vec3(1, 0, 0))), 0.95f);
  }
}

// Throttle -1 at the default 100 N·m: -100 on each driven wheel and nothing on the others.
TEST_F(Tractor, TheDriveFlagsChooseWhichPairTakesTheTorque) {
  struct Case {
    bool Front, Rear;
    float FrontTorque, RearTorque;
  };
  for (const Case& c : {Case{true, true, -100.0f, -100.0f}, Case{true, false, -100.0f, 0.0f},
                        Case{false, true, 0.0f, -100.0f}, Case{false, false, 0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << c.Front << c.Rear);
    Build();
    tractor->frontWheelDrive = c.Front;
    tractor->rearWheelDrive = c.Rear;
    input.SetAxisOverride("Vertical", -1.0f);
    s.Steps(2);
    EXPECT_FLOAT_EQ(wheels[0]->MotorTorque, c.FrontTorque);
    EXPECT_FLOAT_EQ(wheels[1]->MotorTorque, c.FrontTorque);
    EXPECT_FLOAT_EQ(wheels[2]->MotorTorque, c.RearTorque);
    EXPECT_FLOAT_EQ(wheels[3]->MotorTorque, c.RearTorque);
    sk::GameObject::Destroy(root);
    sk::GameObject::Destroy(floor);
    sk::GameObject::Destroy(&camera->GetGameObject());
    s.Steps(1);
  }
}

// Full throttle with 1,000 N·m: driven, the tractor pulls away; with both flags off it only
// rolls, and on the level floor it stays where it settled.
TEST_F(Tractor, WithoutDriveItRollsFreelyAndWithDriveItPullsAway) {
  for (bool driven : {true, false}) {
    SCOPED_TRACE(driven);
    Build();
    tractor->maxTorque = 1000.0f;
    tractor->frontWheelDrive = tractor->rearWheelDrive = driven;
    s.Seconds(1.0);  // settle on the suspension
    const float startZ = root->GetTransform().Position().z;
    input.SetAxisOverride("Vertical", 1.0f);
    s.Seconds(2.0);
    const float travelled = root->GetTransform().Position().z - startZ;
    if (driven)
      EXPECT_GT(travelled, 1.0f);
    else
      EXPECT_NEAR(travelled, 0.0f, 0.02f);
    input.SetAxisOverride("Vertical", 0.0f);
    sk::GameObject::Destroy(root);
    sk::GameObject::Destroy(floor);
    sk::GameObject::Destroy(&camera->GetGameObject());
    s.Steps(1);
  }
}

TEST_F(Tractor, SpaceCyclesThroughTheViewpoints) {
  Build(3);
  s.Steps(1);
  EXPECT_EQ(tractor->currentCameraTarget, 0);
  for (int expected : {1, 2, 0, 1}) {
    input.PressKey(sk::KeyCode::Space);
    s.Steps(2);  // pressed, then let go
    EXPECT_EQ(tractor->currentCameraTarget, expected);
  }
}

TEST_F(Tractor, WithoutViewpointsTheCameraStaysWhereItIs) {
  Build(0);
  input.PressKey(sk::KeyCode::Space);
  s.Steps(5);
  EXPECT_EQ(tractor->currentCameraTarget, -1);
  EXPECT_TRUE(sk::VecMath::Approximately(camera->GetTransform().Position(), Vec3(0.0f, 4.0f, -20.0f)));
}

// Each step the camera covers 2.5 × 0.02 = 5 % of the way to the viewpoint and looks at the
// tractor.
TEST_F(Tractor, TheFollowCameraEasesTowardTheViewpointAndLooksAtTheTractor) {
  Build(1);
  const Vec3 from = camera->GetTransform().Position();
  s.Steps(1);
  const Vec3 viewpoint = tractor->cameraTargets[0]->Position();
  const Vec3 expected = from + (viewpoint - from) * 0.05f;
  EXPECT_LT(sk::VecMath::Distance(camera->GetTransform().Position(), expected), 0.02f);
  const Vec3 toTractor = sk::VecMath::Normalize(root->GetTransform().Position() - camera->GetTransform().Position());
  EXPECT_GT(sk::VecMath::Dot(camera->GetTransform().Forward(), toTractor), 0.99f);
  s.Seconds(4.0);
  EXPECT_LT(sk::VecMath::Distance(camera->GetTransform().Position(), tractor->cameraTargets[0]->Position()), 0.5f);
}

TEST_F(Tractor, EscapeAsksTheGameToClose) {
  Build();
  s.Steps(1);
  EXPECT_FALSE(s.engine.QuitRequested());
  input.PressKey(sk::KeyCode::Escape);
  s.Steps(1);
  EXPECT_TRUE(s.engine.QuitRequested());
}

}  // namespace
