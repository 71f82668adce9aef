// The trailer: hitching and its joint, the slack pulled in, the stand, brakes that follow the
// car, the lights chained to the car's, release and a broken hitch, and towing through a turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/game/vehicle/TowingTestSupport.h"

namespace towing {
namespace {

class TrailerTest : public ::testing::Test {
 protected:
  TowingScene scene;
};

TEST_F(TrailerTest, CreationLowersTheStandTargetAndFindsTheLights) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.3f);
  ASSERT_NE(trailer, nullptr);
  EXPECT_EQ(trailer->SupportTargetPos, sk::Vec3(0, 0.25f, 1.8f));
  EXPECT_EQ(trailer->CarLighting.Get(), trailer->GetComponent<CarLighting>());
  EXPECT_FALSE(trailer->ConnectedToCar);
  EXPECT_FALSE(trailer->ConfigurableJoint);
  // The joint settings a trailer starts with.
  const ConfigurableJointConfig& config = trailer->JointConfig;
  EXPECT_EQ(config.Axis, sk::Vec3(0, 1, 0));
  EXPECT_EQ(config.YMotion, sk::ConfigurableJointMotion::Limited);
  EXPECT_EQ(config.XMotion, sk::ConfigurableJointMotion::Locked);
  EXPECT_FLOAT_EQ(config.LowAngularXLimit, -100.0f);
  EXPECT_FLOAT_EQ(config.BrakeForce, 5000000.0f);
  EXPECT_FLOAT_EQ(trailer->ConnectSpeed, 2.0f);
}

TEST_F(TrailerTest, TheJointSettingsAreReadFromTheTrailersDescription) {
  TrailerController* trailer = scene.Trailer(sk::Vec3(0.0f), [](sk::Json& d) {
    d["components"][1]["ConnectSpeed"] = 3.5;
    d["components"][1]["JointConfig"] = {{"Axis", {1, 0, 0}},
                                         {"YMotion", "Free"},
                                         {"AngularZMotion", 0},
                                         {"HighAngularXLimit", 45},
                                         {"BrakeForce", "inf"}};
  });
  ASSERT_NE(trailer, nullptr);
  EXPECT_FLOAT_EQ(trailer->ConnectSpeed, 3.5f);
  const ConfigurableJointConfig& config = trailer->JointConfig;
  EXPECT_EQ(config.Axis, sk::Vec3(1, 0, 0));
  EXPECT_EQ(config.YMotion, sk::ConfigurableJointMotion::Free);
  EXPECT_EQ(config.AngularZMotion, sk::ConfigurableJointMotion::Locked);
  EXPECT_FLOAT_EQ(config.HighAngularXLimit, 45.0f);
  EXPECT_TRUE(std::isinf(config.BrakeForce));
  EXPECT_FLOAT_EQ(config.AngularYLimit, 20.0f);  // what the description leaves out keeps its default
}

TEST_F(TrailerTest, ATrailerWithoutStandSaysSoAndStillTows) {
  sk::LogCapture capture;
  CarController* car = scene.Car();
  TrailerController* trailer =
      scene.Trailer(sk::Vec3(0, 0, -4.65f), [](sk::Json& d) { d["components"][1].erase("TrailerSupportObject"); });
  EXPECT_TRUE(capture.Contains("[Trailer] trailer without TrailerSupportObject"));
  scene.Steps(5);
  trailer->ConnectVehicle(car);
  scene.Seconds(1.0);
  EXPECT_TRUE(trailer->ConfigurableJoint);
  EXPECT_LT(Gap(*car, *trailer), 0.05f);
}

TEST_F(TrailerTest, HitchingBuildsTheJointFromTheConfigAndTheHitchPoints) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.3f);
  trailer->JointConfig.AngularYLimit = 15.0f;
  trailer->JointConfig.BreakTorque = 123456.0f;
  scene.Steps(1);
  const float slack = Gap(*car, *trailer);
  trailer->ConnectVehicle(car);

  sk::ConfigurableJoint* joint = trailer->ConfigurableJoint.Get();
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint, trailer->GetComponent<sk::ConfigurableJoint>());
  EXPECT_EQ(joint->ConnectedBody(), car->RB());
  EXPECT_FALSE(joint->ConfiguredInWorldSpace());
  EXPECT_FALSE(joint->AutoConfigureConnectedAnchor());
  EXPECT_TRUE(sk::VecMath::Approximately(joint->ConnectedAnchor(), sk::Vec3(0, 0.45f, -2.45f)));
  EXPECT_TRUE(sk::VecMath::Approximately(joint->Anchor(), sk::Vec3(0, 0.45f, 2.2f)));
  EXPECT_EQ(joint->Axis(), sk::Vec3(0, 1, 0));
  const std::vector<sk::ConfigurableJointMotion> motions{joint->XMotion(),        joint->YMotion(),
                                                         joint->ZMotion(),        joint->AngularXMotion(),
                                                         joint->AngularYMotion(), joint->AngularZMotion()};
  using M = sk::ConfigurableJointMotion;
  EXPECT_EQ(motions, (std::vector<M>{M::Locked, M::Limited, M::Locked, M::Limited, M::Limited, M::Limited}));
  EXPECT_EQ(joint->HighAngularXLimit(), (sk::SoftJointLimit{100.0f, 0.0f}));
  EXPECT_EQ(joint->LowAngularXLimit(), (sk::SoftJointLimit{-100.0f, 0.0f}));
  EXPECT_EQ(joint->AngularYLimit(), (sk::SoftJointLimit{15.0f, 0.0f}));
  EXPECT_EQ(joint->AngularZLimit(), (sk::SoftJointLimit{13.0f, 0.0f}));
  EXPECT_NEAR(joint->LinearLimit().Limit, slack, 1e-5f);
  EXPECT_NEAR(slack, 0.3f, 0.02f);
  EXPECT_FLOAT_EQ(joint->LinearLimitSpring().Spring, 10000000.0f);
  // Critically damped for the two masses: 2·√(k·m₁m₂/(m₁+m₂)).
  EXPECT_NEAR(joint->LinearLimitSpring().Damper, 2.0f * std::sqrt(1e7f * 350.0f * 1300.0f / 1650.0f), 1.0f);
  EXPECT_FLOAT_EQ(joint->BreakForce(), 5000000.0f);
  EXPECT_FLOAT_EQ(joint->BreakTorque(), 123456.0f);
  EXPECT_FALSE(joint->EnableCollision());

  EXPECT_EQ(trailer->ConnectedToCar.Get(), car);
  EXPECT_EQ(trailer->SupportTargetPos, sk::Vec3(0, 0.55f, 1.8f));
  EXPECT_EQ(car->GetComponent<CarLighting>()->AdditionalLighting(), trailer->CarLighting.Get());
}

// The slack left between the hitch points shrinks by ConnectSpeed × step of itself every step
// (4 % at 2 per 0.02 s) and is set to zero once under 1 cm; the physics pulls the points
// together meanwhile.
TEST_F(TrailerTest, TheSlackIsPulledInByFourPercentAStepAndSnapsToZeroUnderOneCentimetre) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.5f);
  scene.Steps(1);
  trailer->ConnectVehicle(car);
  float limit = trailer->ConfigurableJoint->LinearLimit().Limit;
  ASSERT_NEAR(limit, 0.5f, 0.02f);
  int steps = 0;
  while (limit > 0.0f && steps < 200) {
    scene.Steps(1);
    ++steps;
    const float next = trailer->ConfigurableJoint->LinearLimit().Limit;
    if (limit < 0.01f) {
      EXPECT_EQ(next, 0.0f) << "step " << steps;
    } else {
      EXPECT_NEAR(next, limit * 0.96f, 1e-6f) << "step " << steps;
    }
    limit = next;
  }
  // 0.5 × 0.96^n falls under 0.01 after 96 steps; the next step sets 0.
  EXPECT_NEAR(steps, 97, 1);
  scene.Seconds(0.5);
  EXPECT_LT(Gap(*car, *trailer), 0.02f);
  EXPECT_TRUE(trailer->ConfigurableJoint);
}

// The stand moves towards its target at 1 m/s in every state.
TEST_F(TrailerTest, TheStandRisesWhenHitchedAndLowersWhenReleasedAtOneMetreASecond) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.1f);
  sk::Transform& stand = *trailer->TrailerSupportObject;
  scene.Steps(1);
  EXPECT_EQ(stand.LocalPosition(), sk::Vec3(0, 0.25f, 1.8f));

  trailer->ConnectVehicle(car);  // 0.3 m to go: 15 steps of 0.02 m
  scene.Steps(14);
  EXPECT_NEAR(stand.LocalPosition().y, 0.53f, 1e-4f);
  scene.Steps(1);
  EXPECT_TRUE(sk::VecMath::Approximately(stand.LocalPosition(), sk::Vec3(0, 0.55f, 1.8f)));
  scene.Steps(10);
  EXPECT_TRUE(sk::VecMath::Approximately(stand.LocalPosition(), sk::Vec3(0, 0.55f, 1.8f)));

  trailer->ConnectVehicle(nullptr);
  scene.Steps(5);
  EXPECT_NEAR(stand.LocalPosition().y, 0.45f, 1e-4f);
  scene.Steps(10);
  EXPECT_TRUE(sk::VecMath::Approximately(stand.LocalPosition(), sk::Vec3(0, 0.25f, 1.8f)));
}

// What the trailer's wheels are given in each state: a tiny forced motor torque keeps them
// rolling freely while towed (none in neutral), the brake follows the car's, and a free trailer
// neither drives nor brakes.
struct WheelCase {
  const char* Name;
  bool Hitch;
  bool WaitForSlack;  // until the slack is pulled in
  float Brake;        // the car's brake pedal (manual gearbox, so it stays the brake)
  int Gear;
  float Motor;
  float BrakeShare;  // of each wheel's MaxBrakeTorque
};

class TrailerWheelTest : public TrailerTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(TrailerWheelTest, TrailerWheelsFollowTheCar) {
  const WheelCase& c = GetParam();
  CarController* car = scene.Car(sk::Vec3(0.0f), [](sk::Json& d) {
    d["components"][1]["Gearbox"] = {{"AutomaticGearBox", false}};
  });
  TrailerController* trailer = scene.TrailerBehind(*car, 0.2f);
  scene.Steps(2);
  if (c.Hitch) trailer->ConnectVehicle(car);
  if (c.WaitForSlack) scene.Seconds(2.5);
  for (int i = 0; i < c.Gear; ++i) {
    car->NextGear();
    scene.Seconds(0.4);
  }
  scene.Driver->Brake = c.Brake;
  scene.Steps(2);
  ASSERT_EQ(car->CurrentGear(), c.Gear);
  if (c.WaitForSlack) {
    ASSERT_EQ(trailer->ConfigurableJoint->LinearLimit().Limit, 0.0f);
  }
  for (const sk::Ref<Wheel>& wheel : trailer->Wheels) {
    EXPECT_FLOAT_EQ(wheel->PhysicsWheel->MotorTorque, c.Motor) << wheel->Name();
    EXPECT_FLOAT_EQ(wheel->PhysicsWheel->BrakeTorque, c.BrakeShare * wheel->MaxBrakeTorque) << wheel->Name();
  }
}

INSTANTIATE_TEST_SUITE_P(States, TrailerWheelTest,
                         ::testing::Values(WheelCase{"Free", false, false, 1.0f, 0, 0.0f, 0.0f},
                                           WheelCase{"PullingInWhileTheCarBrakes", true, false, 1.0f, 0,
                                                     TrailerController::RollingMotorTorque, 0.0f},
                                           WheelCase{"HitchedInNeutral", true, true, 0.0f, 0, 0.0f, 0.0f},
                                           WheelCase{"HitchedInGear", true, true, 0.0f, 1,
                                                     TrailerController::RollingMotorTorque, 0.0f},
                                           WheelCase{"HitchedCarBrakesFully", true, true, 1.0f, 1,
                                                     TrailerController::RollingMotorTorque, 1.0f},
                                           WheelCase{"HitchedCarBrakesHalfInNeutral", true, true, 0.5f, 0, 0.0f, 0.5f}),
                         [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.Name); });

// The hitch states as the car sees them: free, trailer in reach, hitched, free again.
TEST_F(TrailerTest, TheCarHitchesTheTrailerInReachAndReleasesItOnTheSecondPress) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.1f);
  int raised = 0;
  car->OnConnectTrailer.Add([&] { ++raised; });
  scene.Steps(2);
  ASSERT_TRUE(car->CanConnectTrailer());
  EXPECT_EQ(car->NearestTrailer(), static_cast<ITrailer*>(trailer));

  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(car->ConnectedTrailer(), static_cast<ITrailer*>(trailer));
  EXPECT_EQ(trailer->ConnectedToCar.Get(), car);
  scene.Seconds(2.0);
  EXPECT_TRUE(trailer->ConfigurableJoint);

  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_FALSE(trailer->ConnectedToCar);
  EXPECT_TRUE(trailer->ConfigurableJoint);  // goes at the trailer's next physics step
  scene.Steps(1);
  EXPECT_FALSE(trailer->ConfigurableJoint);
  EXPECT_EQ(trailer->GetComponent<sk::ConfigurableJoint>(), nullptr);
  EXPECT_EQ(trailer->SupportTargetPos, trailer->DisconnectedSupportPosition);
  EXPECT_EQ(car->GetComponent<CarLighting>()->AdditionalLighting(), nullptr);
}

TEST_F(TrailerTest, HitchingAgainBeforeTheOldJointWentLeavesOneJoint) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.1f);
  scene.Steps(2);
  trailer->ConnectVehicle(car);
  scene.Steps(3);
  trailer->ConnectVehicle(nullptr);
  trailer->ConnectVehicle(car);
  scene.Steps(3);
  EXPECT_EQ(trailer->GetGameObject().GetComponents<sk::ConfigurableJoint>().size(), 1u);
  EXPECT_TRUE(trailer->ConfigurableJoint);
}

TEST_F(TrailerTest, ReleasingSwitchesAllTheTrailersLightsOffAndUnchainsThem) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.1f);
  scene.Steps(2);
  car->TryConnectDisconnectTrailer();
  CarLighting* carLights = car->GetComponent<CarLighting>();
  CarLighting* trailerLights = trailer->CarLighting.Get();
  carLights->TurnsEnable(TurnsStates::Alarm);
  carLights->SetActiveBrake(true);
  carLights->SetActiveReverse(true);
  ASSERT_TRUE(trailerLights->BrakeLights[0]->LightIsOn());
  ASSERT_EQ(trailerLights->CurrentTurnsState, TurnsStates::Alarm);

  car->TryConnectDisconnectTrailer();
  for (auto* group : {&trailerLights->BrakeLights, &trailerLights->ReverseLights, &trailerLights->LeftTurnLights,
                      &trailerLights->RightTurnLights})
    for (const sk::Ref<LightObject>& light : *group) EXPECT_FALSE(light->LightIsOn()) << light->Name();
  EXPECT_EQ(trailerLights->CurrentTurnsState, TurnsStates::Off);
  // The car's own lights carry on.
  EXPECT_TRUE(carLights->BrakeLights[0]->LightIsOn());
  EXPECT_EQ(carLights->CurrentTurnsState, TurnsStates::Alarm);
  scene.Seconds(2.0);
  for (const sk::Ref<LightObject>& light : trailerLights->LeftTurnLights) EXPECT_FALSE(light->LightIsOn());
}

// A hitch that breaks releases the trailer through the car at the trailer's next step: the car
// lets it go and tells its listeners, the stand comes down and the lights go off.
TEST_F(TrailerTest, ABrokenHitchReleasesTheTrailerThroughTheCar) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.05f);
  trailer->JointConfig.BrakeForce = 8000.0f;
  scene.Steps(2);
  car->TryConnectDisconnectTrailer();
  scene.Seconds(1.0);
  ASSERT_TRUE(trailer->ConfigurableJoint);
  car->GetComponent<CarLighting>()->SetActiveBrake(true);
  ASSERT_TRUE(trailer->CarLighting->BrakeLights[0]->LightIsOn());
  int raised = 0;
  car->OnConnectTrailer.Add([&] { ++raised; });

  // Yank the trailer backwards far harder than the hitch holds.
  sk::Rigidbody* body = trailer->RB();
  for (int i = 0; i < 10 && trailer->ConnectedToCar; ++i) {
    body->AddForce(sk::Vec3(0, 0, -80000.0f));
    scene.Steps(1);
  }
  EXPECT_FALSE(trailer->ConnectedToCar);
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(trailer->GetComponent<sk::ConfigurableJoint>(), nullptr);
  EXPECT_EQ(trailer->SupportTargetPos, trailer->DisconnectedSupportPosition);
  EXPECT_FALSE(trailer->CarLighting->BrakeLights[0]->LightIsOn());
  scene.Seconds(1.0);
  EXPECT_GT(Gap(*car, *trailer), 0.5f);
  EXPECT_EQ(raised, 1);
}

TEST_F(TrailerTest, AHitchWithoutTheCarsHitchPointFallsOffAtOnce) {
  sk::LogCapture capture;
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.1f);
  scene.Steps(2);
  car->TrailerConnectorPosition = nullptr;
  int raised = 0;
  car->OnConnectTrailer.Add([&] { ++raised; });
  car->TryConnectDisconnectTrailer();
  EXPECT_TRUE(capture.Contains("[Trailer] cannot hitch to Car"));
  scene.Steps(2);
  EXPECT_FALSE(trailer->ConnectedToCar);
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_EQ(raised, 2);  // hitched, then released
  EXPECT_EQ(trailer->GetComponent<sk::ConfigurableJoint>(), nullptr);
}

// A trailer hitched while it stands turned 60 degrees from the car swings about the car's line,
// not about its own: right after hitching the joint reads the 60 degrees it is turned (so the
// ±100 degree limits lie evenly either side of the car), and pulled straight it ends up behind
// the car with the joint back near 0.
TEST_F(TrailerTest, ATrailerHitchedAtAnAngleSwingsAboutTheCarsLine) {
  CarController* car = scene.Car();
  const sk::Vec3 carHitch = car->TrailerConnectorPosition->Position();
  // Turned 60 degrees to the right about its own hitch, which sits 2.2 m ahead of its centre.
  const sk::Quat turn = sk::VecMath::AngleAxis(60.0f, sk::VecMath::Up);
  const sk::Vec3 centre = carHitch - turn * sk::Vec3(0.0f, 0.0f, 2.2f);
  TrailerController* trailer = scene.Trailer(sk::Vec3(centre.x, 0.0f, centre.z), [](sk::Json& d) {
    d["rotation"] = {0.0f, 60.0f, 0.0f};
  });
  ASSERT_NE(trailer, nullptr);
  scene.Steps(2);
  trailer->ConnectVehicle(car);
  scene.Steps(1);
  ASSERT_TRUE(trailer->ConfigurableJoint);
  const sk::Vec3 angles = trailer->ConfigurableJoint->Angles();
  EXPECT_NEAR(std::fabs(angles.x), 60.0f, 3.0f) << "the joint's rest pose is the trailer lined up with the car";
  EXPECT_NEAR(angles.y, 0.0f, 3.0f);
  EXPECT_NEAR(angles.z, 0.0f, 3.0f);
  // The trailer stands as it stood; only the joint's frames were taken from the car's turn.
  EXPECT_NEAR(HeadingDifference(Heading(trailer->GetTransform()), Heading(car->GetTransform())), 60.0f, 2.0f);

  // Pulled ahead slowly, the trailer comes round behind the car.
  scene.Driver->Throttle = 0.4f;
  scene.Seconds(8.0);
  EXPECT_TRUE(trailer->ConfigurableJoint) << "the hitch held";
  EXPECT_LT(std::fabs(HeadingDifference(Heading(trailer->GetTransform()), Heading(car->GetTransform()))), 10.0f);
  EXPECT_LT(std::fabs(trailer->ConfigurableJoint->Angles().x), 10.0f);
}

// Towing for real: the car pulls away with the trailer, turns 90 degrees to the right at
// about 8 m/s, straightens, and brakes to a stop. The hitch holds all the way, the hitch points
// stay together, the trailer ends up behind the car heading its way, and its wheels brake with
// the car's pedal.
TEST_F(TrailerTest, AHitchedTrailerFollowsTheCarThroughANinetyDegreeTurnAndBrakesWithIt) {
  CarController* car = scene.Car();
  TrailerController* trailer = scene.TrailerBehind(*car, 0.1f);
  scene.Steps(2);
  car->TryConnectDisconnectTrailer();
  scene.Seconds(2.5);  // slack in
  ASSERT_EQ(trailer->ConfigurableJoint->LinearLimit().Limit, 0.0f);
  sk::Ref<sk::ConfigurableJoint> joint = trailer->ConfigurableJoint;

  float maxGap = 0.0f;
  auto drive = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / TowingScene::Step + 0.5); ++i) {
      scene.Steps(1);
      ASSERT_TRUE(joint) << "the hitch broke at " << sk::Engine::Clock().GameTime() << " s";
      maxGap = std::max(maxGap, Gap(*car, *trailer));
    }
  };
  TowDriver& driver = *scene.Driver;
  driver.Throttle = 0.6f;
  for (int i = 0; i < 600 && car->CurrentSpeed() < 8.0f; ++i) drive(TowingScene::Step);
  ASSERT_GE(car->CurrentSpeed(), 8.0f);
  driver.Throttle = 0.25f;
  driver.Steering = 1.0f;
  const float startHeading = Heading(car->GetTransform());
  for (int i = 0; i < 1500 && HeadingDifference(Heading(car->GetTransform()), startHeading) < 90.0f; ++i)
    drive(TowingScene::Step);
  ASSERT_GE(HeadingDifference(Heading(car->GetTransform()), startHeading), 90.0f);
  driver.Steering = 0.0f;
  drive(3.0);
  EXPECT_LT(std::fabs(HeadingDifference(Heading(trailer->GetTransform()), Heading(car->GetTransform()))), 10.0f);
  // Behind the car: the trailer's centre lies back along the car's heading.
  const sk::Vec3 back = trailer->GetTransform().Position() - car->GetTransform().Position();
  EXPECT_LT(glm::dot(glm::normalize(sk::Vec3(back.x, 0, back.z)), car->GetTransform().Forward()), -0.98f);

  driver.Throttle = 0.0f;
  driver.Brake = 1.0f;
  drive(0.2);
  EXPECT_FLOAT_EQ(car->CurrentBrake, 1.0f);
  for (const sk::Ref<Wheel>& wheel : trailer->Wheels)
    EXPECT_FLOAT_EQ(wheel->PhysicsWheel->BrakeTorque, wheel->MaxBrakeTorque);
  for (int i = 0; i < 500 && car->CurrentSpeed() > 0.2f; ++i) drive(TowingScene::Step);
  EXPECT_LT(car->CurrentSpeed(), 0.2f);
  EXPECT_LT(trailer->CurrentSpeed(), 0.3f);
  EXPECT_LT(maxGap, 0.1f);
  EXPECT_EQ(car->ConnectedTrailer(), static_cast<ITrailer*>(trailer));
}

}  // namespace
}  // namespace towing
