// The motorbike of the game's templates on a flat floor, ridden by a scripted rider.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "CarTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/BikeController.h"
#include "vehicle/BikeWheel.h"

namespace {

using cartest::ScriptedDriver;
using sk::Vec3;

struct BikeWorld {
  static constexpr double Step = 0.02;

  explicit BikeWorld(bool floor = true) {
    if (floor) {
      sk::GameObject* ground = sk::GameObject::Create("Floor");
      ground->GetTransform().SetPosition(Vec3(0.0f, -0.5f, 0.0f));
      ground->AddComponent<sk::BoxCollider>()->SetSize(Vec3(600.0f, 1.0f, 600.0f));
    } else {
      world.SetGravity(Vec3(0.0f));
    }
    sk::SceneLoader::Instantiate(sk::Json{{"template", "templates/GroundDetection.json"}}, "ground detection");
    sk::GameObject* root = sk::SceneLoader::Instantiate(
        sk::Json{{"template", "templates/cars/Motorbike.json"}, {"name", "Bike"}, {"position", {0.0, 0.05, 0.0}}},
        "bike");
    EXPECT_NE(root, nullptr);
    bike = root ? root->GetComponent<BikeController>() : nullptr;
    if (!bike) return;
    rider = root->AddComponent<ScriptedDriver>();
    bike->SetCarControl(rider);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Step);
  }
  void Seconds(double s) { Steps(static_cast<int>(std::lround(s / Step))); }
  // Velocity along the bike's own axes.
  Vec3 LocalVelocity() const { return bike->GetTransform().InverseTransformDirection(bike->RB()->Velocity()); }

  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  BikeController* bike = nullptr;
  ScriptedDriver* rider = nullptr;
};

// Velocity change in one physics step (the bike floats without gravity, so it keeps the
// velocity it is given): more than 10 m/s, the square root of MaxSqrGForceForCrash 100, is a
// crash; less is not.
TEST(BikeControllerTest, AChangeOfVelocityOverTenMetresPerSecondInOneStepIsACrash) {
  struct Case {
    float Change;
    bool Crash;
  } cases[] = {{10.1f, true}, {9.9f, false}, {-10.1f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Change);
    BikeWorld w(false);
    int crashes = 0;
    w.bike->OnCrashAction.Add([&] { ++crashes; });
    for (float v : {5.0f, 10.0f, 15.0f, 20.0f}) {  // up to speed in steps of 5 m/s
      w.bike->RB()->SetVelocity(Vec3(0, 0, v));
      w.Steps(1);
    }
    ASSERT_FALSE(w.bike->InCrash);
    w.bike->RB()->SetVelocity(w.bike->RB()->Velocity() - Vec3(0, 0, c.Change));
    w.Steps(1);
    EXPECT_EQ(w.bike->InCrash, c.Crash);
    EXPECT_EQ(crashes, c.Crash ? 1 : 0);
    EXPECT_EQ(w.bike->BlockControl, c.Crash);
    w.Steps(5);
    EXPECT_EQ(crashes, c.Crash ? 1 : 0) << "a crash is raised once";
  }
}

TEST(BikeControllerTest, RollingBackwardsFastOnTheGroundIsACrashButNotInTheAir) {
  struct Case {
    const char* Name;
    bool Ground;
    float Back;  // m/s backwards
    bool Crash;
  } cases[] = {{"6 m/s on the ground", true, 6, true},
               {"4 m/s on the ground", true, 4, false},
               {"6 m/s in the air", false, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BikeWorld w(c.Ground);
    w.Seconds(0.5);
    ASSERT_EQ(w.bike->VehicleIsGrounded(), c.Ground);
    w.bike->RB()->SetVelocity(w.bike->GetTransform().Forward() * -c.Back);
    w.Steps(1);
    EXPECT_EQ(w.bike->InCrash, c.Crash);
  }
}

TEST(BikeControllerTest, InReverseTheBikeIsPushedBackAtTheSpeedOfTheBrakePedal) {
  // TargetReverseSpeed 3 m/s at full pedal; the pedal share of it below.
  for (float pedal : {1.0f, 0.5f}) {
    SCOPED_TRACE(pedal);
    BikeWorld w;
    w.Seconds(0.5);
    w.rider->Brake = pedal;
    w.Seconds(4.0);
    EXPECT_EQ(w.bike->CurrentGear(), -1);
    EXPECT_NEAR(w.LocalVelocity().z, -3.0f * pedal, 0.05f);
    EXPECT_FALSE(w.bike->InCrash);
    // Upright all along.
    EXPECT_NEAR(w.bike->Roll(), 0.0f, 1.0f);
  }
}

TEST(BikeControllerTest, TheRiderMovesTheCentreOfMassUnlessTheBikeIsAlreadyTippedThatWay) {
  // Level: full forward Pitch puts the centre of mass at FrontComPosition, full back at
  // RearComPosition, none at COM. Nose down with the front wheel more than
  // MaxHeightDiffWheelsForChangeCom (1 m) below the rear, leaning forwards changes nothing
  // while leaning back still moves it fully back.
  struct Case {
    const char* Name;
    float NoseDown;  // degrees of pitch
    float Pitch;
    const char* Expected;
  } cases[] = {{"level, forwards", 0, 1, "FrontCOM"},
               {"level, back", 0, -1, "RearCOM"},
               {"level, upright", 0, 0, "COM"},
               {"nose down, forwards", 55, 1, "COM"},
               {"nose down, back", 55, -1, "RearCOM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BikeWorld w;
    if (c.NoseDown == 0) {
      w.Seconds(1.0);
    } else {
      // Front wheel just on the floor, the rear one high above it.
      w.bike->GetTransform().SetPositionAndRotation(Vec3(0, 0.55f, 0), sk::VecMath::Euler(c.NoseDown, 0, 0));
      w.bike->RB()->SetIsKinematic(true);
      w.Steps(2);
      ASSERT_TRUE(w.bike->FrontWheel()->IsGrounded());
      ASSERT_FALSE(w.bike->RearWheel()->IsGrounded());
    }
    w.rider->PitchInput = c.Pitch;
    w.Steps(1);
    const sk::Transform* marker = w.bike->GetTransform().Find(c.Expected);
    ASSERT_NE(marker, nullptr);
    const Vec3 expected = marker->LocalPosition();
    EXPECT_NEAR(sk::VecMath::Distance(w.bike->RB()->CenterOfMass(), expected), 0.0f, 1e-5f);
  }
}

TEST(BikeControllerTest, AfterACrashTheThrottleDoesNothingUntilTheBikeIsReset) {
  BikeWorld w;
  w.Seconds(0.5);
  w.rider->Throttle = 1.0f;
  w.Seconds(2.0);
  w.rider->PitchInput = 1.0f;  // leaning forwards into the hit
  w.Steps(1);
  const float riding = w.bike->CurrentSpeed();
  ASSERT_GT(riding, 5.0f);
  // A wall's worth of stop: 11 m/s off in one step.
  w.bike->RB()->SetVelocity(w.bike->RB()->Velocity() * ((riding - 11.0f) / riding));
  w.Steps(1);
  ASSERT_TRUE(w.bike->InCrash);
  // The weight is back at COM; with the throttle held the engine gives the rear wheel nothing
  // (and the bike, no longer held upright, falls over).
  const sk::Transform* com = w.bike->COM.Get();
  EXPECT_NEAR(sk::VecMath::Distance(w.bike->RB()->CenterOfMass(), com->LocalPosition()), 0.0f, 1e-5f);
  for (int i = 0; i < 100; ++i) {
    w.Steps(1);
    ASSERT_FLOAT_EQ(w.bike->CurrentAcceleration, 0.0f);
    ASSERT_FLOAT_EQ(w.bike->RearWheel()->PhysicsWheel->MotorTorque, 0.0f);
  }
  EXPECT_TRUE(w.bike->InCrash);

  w.bike->ResetVehicle();
  EXPECT_FALSE(w.bike->InCrash);
  EXPECT_FALSE(w.bike->BlockControl);
  EXPECT_EQ(w.bike->PrevVelocity, Vec3(0.0f));
  w.Seconds(3.0);
  EXPECT_FALSE(w.bike->InCrash);
  EXPECT_GT(w.bike->CurrentSpeed(), 5.0f) << "riding again";
}

TEST(BikeControllerTest, ABikeRidesStraightUprightAndLeansIntoATurnAsFarAsTheTurnNeeds) {
  // A balanced lean: tan(lean) = sideways acceleration / g = speed × yaw rate / g.
  BikeWorld w;
  w.Seconds(0.5);
  w.rider->Throttle = 1.0f;
  w.Seconds(3.0);
  EXPECT_GT(w.bike->CurrentSpeed(), 12.0f);
  EXPECT_NEAR(w.bike->Roll(), 0.0f, 0.5f);
  EXPECT_NEAR(w.bike->GetTransform().Position().x, 0.0f, 0.2f) << "straight on";
  w.rider->Throttle = 0.4f;
  w.rider->Steering = 0.8f;
  w.Seconds(3.0);
  const float v = w.bike->CurrentSpeed();
  const float yawRate = w.bike->RB()->AngularVelocity().y;  // rad/s, positive turning right
  const float balanced = std::atan(v * yawRate / 9.81f) * 57.29578f;
  EXPECT_GT(yawRate, 0.1f);
  EXPECT_LT(w.bike->Roll(), -15.0f) << "leaning right, into the turn";
  EXPECT_NEAR(-w.bike->Roll(), balanced, 6.0f);
  EXPECT_TRUE(w.bike->VehicleIsGrounded());
  EXPECT_FALSE(w.bike->InCrash);
}

TEST(BikeControllerTest, TheSwingArmPivotIsMadeAndTheVisualsFollowSteeringAndSuspension) {
  BikeWorld w;
  w.engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>());
  sk::GameObject* camera = sk::GameObject::Create("Camera");
  camera->GetTransform().SetPosition(Vec3(6.0f, 2.0f, 0.0f));
  camera->GetTransform().LookAt(Vec3(0.0f, 0.5f, 0.0f));
  camera->AddComponent<sk::Camera>();

  // The swing arm's pivot, made at creation beside it, now holds it.
  sk::Transform* pivot = w.bike->RearForkParent.Get();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->GetGameObject().Name, "RearFork_Parent");
  EXPECT_EQ(w.bike->RearFork->Parent(), pivot);
  EXPECT_EQ(pivot->Parent(), &w.bike->GetTransform());

  // At rest and with the rider steering, each wheel's visual sits where its physics wheel is.
  w.rider->Steering = 1.0f;
  w.Seconds(1.5);
  ASSERT_TRUE(w.bike->VehicleIsVisible());
  for (Wheel* wheel : {w.bike->FrontWheel(), w.bike->RearWheel()}) {
    Vec3 centre;
    sk::Quat rotation;
    wheel->PhysicsWheel->GetWorldPose(centre, rotation);
    EXPECT_LT(sk::VecMath::Distance(wheel->WheelView->Position(), centre), 0.03f) << wheel->GetGameObject().Name;
  }
  // The handlebar is turned by the steering angle about the bike's up axis.
  const float steer = w.bike->CurrentSteerAngle;
  EXPECT_GT(steer, 10.0f);
  const Vec3 bar = w.bike->GetTransform().InverseTransformDirection(w.bike->Handlebar->Forward());
  EXPECT_NEAR(sk::VecMath::SignedAngle(Vec3(0, 0, 1), bar, Vec3(0, 1, 0)), steer, 0.5f);

  // Dropped from half a metre, the forks follow the suspension as it compresses.
  w.bike->GetTransform().SetPosition(w.bike->GetTransform().Position() + Vec3(0, 0.5f, 0));
  float worst = 0.0f;
  for (int i = 0; i < 40; ++i) {
    w.Steps(1);
    for (Wheel* wheel : {w.bike->FrontWheel(), w.bike->RearWheel()}) {
      Vec3 centre;
      sk::Quat rotation;
      wheel->PhysicsWheel->GetWorldPose(centre, rotation);
      worst = std::max(worst, sk::VecMath::Distance(wheel->WheelView->Position(), centre));
    }
  }
  // Halfway each frame: a lag of a few centimetres while the suspension moves fast.
  EXPECT_LT(worst, 0.08f);
}

TEST(BikeControllerTest, TheMotorbikeTemplateIsWired) {
  BikeWorld w;
  ASSERT_NE(w.bike, nullptr);
  ASSERT_EQ(w.bike->Wheels.size(), 2u);
  EXPECT_NE(dynamic_cast<BikeWheel*>(w.bike->FrontWheel()), nullptr);
  EXPECT_NE(dynamic_cast<BikeWheel*>(w.bike->RearWheel()), nullptr);
  EXPECT_TRUE(w.bike->FrontWheel()->IsSteeringWheel());
  EXPECT_TRUE(w.bike->RearWheel()->DriveWheel);
  EXPECT_TRUE(w.bike->Handlebar && w.bike->FrontFork && w.bike->RearFork);
  EXPECT_TRUE(w.bike->FrontComPosition && w.bike->RearComPosition && w.bike->COM);
  w.Seconds(1.0);
  EXPECT_TRUE(w.bike->FrontWheel()->IsGrounded());
  EXPECT_TRUE(w.bike->RearWheel()->IsGrounded());
  EXPECT_NEAR(w.bike->Roll(), 0.0f, 0.5f);
  EXPECT_LT(w.bike->CurrentSpeed(), 0.05f);
}

}  // namespace
