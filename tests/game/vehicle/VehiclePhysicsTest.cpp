// The test vehicle under real physics. Each test names the physical quantity it checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "VehicleTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/render/device/Window.h"

namespace {

using vehicletest::TestCar;
using vehicletest::VehicleScene;

constexpr float G = 9.81f;
// Wheels hang 0.3 m below their mounts at full extension, so the tyres' bottoms are
// 0.25 + 0.3 + 0.35 = 0.9 m below the body's centre.
constexpr float HangingHeight = 0.9f;
// The wheels' spin inertia adds 4 × I / r² = 4 × (½ · 20 · r²) / r² = 40 kg to the mass that
// a force along the road has to move.
constexpr float RollingMass = TestCar::Mass + 4.0f * 0.5f * 20.0f;

// A scene with a render system on the null device and a camera looking at the origin from
// behind, so that vehicles there count as seen.
void AddCamera(VehicleScene& scene, const sk::Vec3& position = sk::Vec3(0.0f, 3.0f, -12.0f)) {
  scene.engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>());
  sk::GameObject* camera = sk::GameObject::Create("Camera");
  camera->GetTransform().SetPosition(position);
  camera->GetTransform().LookAt(sk::Vec3(0.0f));
  camera->AddComponent<sk::Camera>();
}

TEST(VehiclePhysicsTest, DroppedFromHalfAMetreItSettlesOnAllFourWheelsAtItsStaticSag) {
  // Quantities: contact of every wheel, the body's speed, and each suspension's compression
  // against static equilibrium (target position plus the carried weight over the spring rate).
  VehicleScene scene;
  scene.Ground("Floor", sk::Vec3(0.0f), sk::Vec2(100.0f, 100.0f), scene.Asphalt);
  TestCar car = scene.Car(sk::Vec3(0.0f, HangingHeight + 0.5f, 0.0f));

  int stepsToAllGrounded = -1;
  for (int step = 1; step <= 50 && stepsToAllGrounded < 0; ++step) {
    scene.Steps(1);
    if (car.AllGrounded()) stepsToAllGrounded = step;
  }
  ASSERT_GT(stepsToAllGrounded, 0) << "not on all four wheels within 1 s";
  EXPECT_TRUE(car.Controller->VehicleIsGrounded());

  scene.Seconds(2.0 - stepsToAllGrounded * VehicleScene::Step);
  float fastest = 0.0f;
  for (int step = 0; step < 50; ++step) {  // from 2 s to 3 s it stays at rest
    scene.Steps(1);
    fastest = std::max(fastest, glm::length(car.Velocity()));
    EXPECT_TRUE(car.AllGrounded());
  }
  EXPECT_LT(fastest, 0.01f) << "m/s";

  for (int i = 0; i < 4; ++i) {
    const sk::PhysicsWheel& wheel = car.Physics(i);
    const float expected = TestCar::Target * TestCar::Travel + wheel.SprungMass() * G / TestCar::Spring;
    EXPECT_NEAR(wheel.Compression(), expected, 0.01f) << "wheel " << i << ", metres of compression";
  }
  // The layout is symmetric about the centre of mass in x; each wheel carries about a quarter.
  EXPECT_NEAR(car.Physics(TestCar::FL).SprungMass() + car.Physics(TestCar::RR).SprungMass(), TestCar::Mass / 2.0f,
              TestCar::Mass * 0.05f);
}

class SlopeTest : public ::testing::Test {
 protected:
  static constexpr float Slope = 15.0f;
  // Tilted so that the ground rises towards +z: downhill is −z.
  const sk::Quat tilt = sk::VecMath::Euler(-Slope, 0.0f, 0.0f);
  VehicleScene scene;
  TestCar car;

  void SetUp() override {
    scene.Ground("Slope", sk::Vec3(0.0f), sk::Vec2(40.0f, 200.0f), scene.Asphalt, -Slope);
    car = scene.Car(tilt * sk::Vec3(0.0f, 0.7f, 0.0f), tilt);
  }
  void Run(int steps, float brake) {
    for (int i = 0; i < steps; ++i) {
      car.Brake(brake);
      scene.Steps(1);
    }
  }
};

TEST_F(SlopeTest, WithTheBrakesHeldItCreepsLessThanACentimetreInTenSeconds) {
  // Quantity: displacement of the body over 10 s, after it has come to rest on the slope.
  Run(100, 1.0f);
  const sk::Vec3 start = car.Position();
  Run(500, 1.0f);
  EXPECT_LT(glm::length(car.Position() - start), 0.01f) << "metres";
  EXPECT_TRUE(car.AllGrounded());
}

TEST_F(SlopeTest, ReleasedItRollsDownAtTheSlopesAcceleration) {
  // Quantity: distance rolled in 2 s after the brakes come off, against the free-rolling
  // acceleration g · sin 15° · m / (m + wheel inertia) ≈ 2.46 m/s², i.e. ½ a t² ≈ 4.9 m.
  Run(100, 1.0f);
  const sk::Vec3 start = car.Position();
  Run(100, 0.0f);
  const float acceleration = G * std::sin(glm::radians(Slope)) * TestCar::Mass / RollingMass;
  const float expected = 0.5f * acceleration * 2.0f * 2.0f;
  const sk::Vec3 downhill = tilt * sk::Vec3(0.0f, 0.0f, -1.0f);
  EXPECT_NEAR(glm::dot(car.Position() - start, downhill), expected, expected * 0.1f) << "metres";
  EXPECT_LT(car.ForwardSpeed(), -0.9f * acceleration * 2.0f) << "m/s, rolling backwards down the slope";
}

TEST(VehiclePhysicsTest, MotorTorqueOnTheRearWheelsAcceleratesIt) {
  // Quantity: speed after 2 s of 600 N·m on each rear wheel, against F · t / m with
  // F = 2 × 600 / 0.35 N and m the body plus the wheels' spin inertia (≈ 5.5 m/s).
  VehicleScene scene;
  scene.Ground("Floor", sk::Vec3(0.0f, 0.0f, 50.0f), sk::Vec2(100.0f, 200.0f), scene.Asphalt);
  TestCar car = scene.Car(sk::Vec3(0.0f, 0.7f, 0.0f));
  scene.Seconds(1.0);
  for (int i = 0; i < 100; ++i) {
    car.Motor(600.0f);
    scene.Steps(1);
  }
  const float expected = 2.0f * 600.0f / TestCar::Radius * 2.0f / RollingMass;
  EXPECT_NEAR(car.ForwardSpeed(), expected, expected * 0.1f) << "m/s";
  // Only the drive wheels took the torque.
  EXPECT_EQ(car.Physics(TestCar::FL).MotorTorque, 0.0f);
  EXPECT_EQ(car.Physics(TestCar::RL).MotorTorque, 600.0f);
  // A driven wheel turns a little faster than the road passes under it (traction slip).
  const float rollingRpm = car.ForwardSpeed() / TestCar::Radius * 60.0f / (2.0f * sk::Mathf::Pi);
  EXPECT_GT(car.Wheels[TestCar::RL]->RPM(), rollingRpm);
  EXPECT_LT(car.Wheels[TestCar::RL]->RPM(), rollingRpm * 1.25f);
  EXPECT_NEAR(car.Wheels[TestCar::FL]->RPM(), rollingRpm, rollingRpm * 0.02f) << "a free wheel rolls";
}

TEST(VehiclePhysicsTest, LockedWheelsStopItFromTwentyMetresPerSecondInTheDistanceTheCurveAllows) {
  // Quantity: stopping distance with all four wheels locked on a surface of stiffness 1. A
  // locked wheel slides at forward slip 1, past the curve's asymptote (0.8), where the curve
  // gives 0.5: the deceleration is 0.5 g and the distance v² / (2 · 0.5 g) = 40.8 m, ± 5 %
  // (the last metre per second, where the tyre grips with the curve's peak, shortens it a
  // little).
  VehicleScene scene;
  scene.Ground("Floor", sk::Vec3(0.0f, 0.0f, 100.0f), sk::Vec2(100.0f, 300.0f), scene.Asphalt);
  TestCar car = scene.Car(sk::Vec3(0.0f, 0.7f, 0.0f));
  scene.Seconds(1.0);
  ASSERT_EQ(car.Physics(TestCar::FL).ForwardFriction.Stiffness, 1.0f);
  const sk::PhysicsWheel& reference = car.Physics(TestCar::FL);
  const float grip = reference.ForwardFriction.Evaluate(1.0f) * reference.ForwardFriction.Stiffness;
  ASSERT_FLOAT_EQ(grip, 0.5f);

  car.Body->SetVelocity(sk::Vec3(0.0f, 0.0f, 20.0f));
  const sk::Vec3 start = car.Position();
  int steps = 0;
  float lockedSlip = 0.0f;
  for (; steps < 1000 && glm::length(car.Velocity()) > 0.01f; ++steps) {
    car.Brake(1.0f);
    scene.Steps(1);
    if (steps == 25) lockedSlip = car.Wheels[TestCar::FR]->CurrentForwardSlip;
  }
  const float expected = 20.0f * 20.0f / (2.0f * grip * G);
  EXPECT_NEAR(car.Position().z - start.z, expected, expected * 0.05f) << "metres";
  EXPECT_NEAR(lockedSlip, 1.0f, 0.01f) << "a locked wheel's smoothed forward slip";
  EXPECT_NEAR(steps * VehicleScene::Step, 20.0f / (grip * G), 0.3f) << "seconds to stop";
}

TEST(VehiclePhysicsTest, ASharpSteerAtSpeedSlidesTheFrontTyresPastTheAsymptoteAndWarmsThem) {
  // Quantities: the front wheels' smoothed sideways slip (slip angle, radians) against the
  // sideways curve's asymptote slip, SlipNormalized, and the tyre temperature, which must rise
  // by 0.1 per second of sliding.
  VehicleScene scene;
  scene.Ground("Floor", sk::Vec3(0.0f, 0.0f, 100.0f), sk::Vec2(300.0f, 300.0f), scene.Asphalt);
  TestCar car = scene.Car(sk::Vec3(0.0f, 0.7f, 0.0f));
  scene.Seconds(1.0);
  car.Body->SetVelocity(sk::Vec3(0.0f, 0.0f, 20.0f));
  scene.Steps(5);
  Wheel& front = *car.Wheels[TestCar::FL];
  const float asymptote = front.PhysicsWheel->SidewaysFriction.AsymptoteSlip;
  ASSERT_LT(front.CurrentSidewaysSlip, asymptote);
  ASSERT_EQ(front.SlipNormalized, 0.0f);
  ASSERT_EQ(front.WheelTemperature, 0.0f);

  int slidingSteps = 0;
  float highestNormalized = 0.0f;
  for (int i = 0; i < 50; ++i) {
    car.Steer(35.0f);
    scene.Steps(1);
    slidingSteps += front.HasSideSlip();
    highestNormalized = std::max(highestNormalized, front.SlipNormalized);
  }
  EXPECT_GT(front.CurrentSidewaysSlip, asymptote) << "radians of slip angle";
  EXPECT_TRUE(car.Wheels[TestCar::FR]->HasSideSlip());
  EXPECT_GT(highestNormalized, 0.3f);
  EXPECT_GE(slidingSteps, 45);
  EXPECT_NEAR(front.WheelTemperature, 0.1f * slidingSteps * VehicleScene::Step, 1e-4f);
  // The rear wheels follow without sliding and stay cold.
  EXPECT_FALSE(car.Wheels[TestCar::RL]->HasSideSlip());
  EXPECT_EQ(car.Wheels[TestCar::RL]->WheelTemperature, 0.0f);
}

TEST(VehiclePhysicsTest, DrivingFromAsphaltOntoGrassRewritesBothStiffnessesOnceAtTheFirstStepOnGrass) {
  // Quantity: the friction curves' stiffness of each wheel, step by step, as the car rolls at
  // 10 m/s from an asphalt box (stiffness 1) onto a grass box (0.6).
  VehicleScene scene;
  sk::GameObject* asphalt = scene.Ground("Asphalt", sk::Vec3(0.0f, 0.0f, -5.0f), sk::Vec2(40.0f, 40.0f), scene.Asphalt);
  sk::GameObject* grass = scene.Ground("Grass", sk::Vec3(0.0f, 0.0f, 55.0f), sk::Vec2(40.0f, 80.0f), scene.Grass);
  TestCar car = scene.Car(sk::Vec3(0.0f, 0.7f, 0.0f));
  scene.Seconds(0.5);
  car.Body->SetVelocity(sk::Vec3(0.0f, 0.0f, 10.0f));

  int changes[4] = {};
  bool changedOnFirstGrassStep[4] = {};
  bool wasOnGrass[4] = {};
  for (int step = 0; step < 250; ++step) {
    float before[4];
    for (int i = 0; i < 4; ++i) before[i] = car.Physics(i).ForwardFriction.Stiffness;
    scene.Steps(1);
    for (int i = 0; i < 4; ++i) {
      const sk::PhysicsWheel& physics = car.Physics(i);
      EXPECT_EQ(physics.ForwardFriction.Stiffness, physics.SidewaysFriction.Stiffness);
      const bool onGrass =
          car.Wheels[i]->GetHit().HitCollider && &car.Wheels[i]->GetHit().HitCollider->GetGameObject() == grass;
      if (physics.ForwardFriction.Stiffness != before[i]) {
        ++changes[i];
        changedOnFirstGrassStep[i] = onGrass && !wasOnGrass[i];
      }
      wasOnGrass[i] = wasOnGrass[i] || onGrass;
    }
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(wasOnGrass[i]) << "wheel " << i;
    EXPECT_EQ(changes[i], 1) << "wheel " << i;
    EXPECT_TRUE(changedOnFirstGrassStep[i]) << "wheel " << i;
    EXPECT_EQ(car.Wheels[i]->CurrentGroundConfig(), scene.Grass.get());
    EXPECT_FLOAT_EQ(car.Physics(i).ForwardFriction.Stiffness, 0.6f);
  }
  // Curves are written on a change of surface only: a value set by hand on grass stays.
  car.Physics(TestCar::RL).SidewaysFriction.Stiffness = 0.9f;
  scene.Steps(10);
  EXPECT_EQ(car.Physics(TestCar::RL).SidewaysFriction.Stiffness, 0.9f);
  EXPECT_NE(asphalt, nullptr);
}

TEST(VehiclePhysicsTest, ADeadWheelStopsHoldingItsCornerAndItsVisualFallsAwayAsAFreeBody) {
  // Quantities: the height of the dead wheel's corner of the body (no more suspension force
  // there), and the vertical acceleration of the visual wheel that came off (free fall, g),
  // then its resting height on the floor (its radius).
  VehicleScene scene;
  AddCamera(scene);
  scene.Ground("Floor", sk::Vec3(0.0f), sk::Vec2(100.0f, 100.0f), scene.Asphalt);
  TestCar car = scene.Car(sk::Vec3(0.0f, HangingHeight + 6.0f, 0.0f));
  Wheel& dead = *car.Wheels[TestCar::RL];
  sk::Transform& view = *dead.WheelView;
  sk::Transform& wheelObject = dead.GetTransform();
  // Falling; once the vehicle has been seen (the visibility is looked at every 0.5 s), the
  // visuals follow the physics wheels.
  scene.Steps(30);
  sk::Vec3 pose;
  sk::Quat rotation;
  dead.PhysicsWheel->GetWorldPose(pose, rotation);
  EXPECT_LT(glm::distance(view.Position(), pose), 1e-4f);

  dead.Kill();
  EXPECT_TRUE(dead.IsDead());
  EXPECT_FALSE(dead.Enabled());
  EXPECT_FALSE(dead.PhysicsWheel->Enabled());
  EXPECT_FALSE(dead.IsGrounded());
  EXPECT_EQ(view.Parent(), nullptr);
  EXPECT_LT(glm::distance(view.Position(), pose), 1e-4f) << "it comes off where it was";
  auto* body = view.GetGameObject().GetComponent<sk::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Mass(), dead.PhysicsWheel->Mass);
  EXPECT_TRUE(view.GetGameObject().GetComponent<sk::MeshCollider>()->Enabled());

  scene.Steps(1);
  const float v0 = body->Velocity().y;
  scene.Steps(10);
  EXPECT_NEAR((body->Velocity().y - v0) / 0.2f, -G, 0.3f) << "m/s², free fall";
  for (sk::PhysicsWheel* wheel : car.Body->Wheels()) EXPECT_NE(wheel, dead.PhysicsWheel.Get());

  scene.Seconds(3.0);
  // The visual has come to rest on the floor (on its tread or toppled onto its side).
  EXPECT_GT(view.Position().y, 0.125f - 0.02f) << "metres";
  EXPECT_LT(view.Position().y, TestCar::Radius + 0.02f) << "metres";
  EXPECT_LT(glm::length(body->Velocity()), 0.5f);
  // The car stands on the others; the body sags at the dead wheel's corner.
  EXPECT_TRUE(car.Wheels[TestCar::RR]->IsGrounded());
  const float deadCorner = wheelObject.Position().y;
  const float oppositeCorner = car.Wheels[TestCar::RR]->GetTransform().Position().y;
  EXPECT_LT(deadCorner, oppositeCorner - 0.1f) << "metres";
  // Commands reach nothing any more.
  dead.SetBrakeTorque(1.0f);
  scene.Steps(1);
  EXPECT_FALSE(dead.IsGrounded());
  EXPECT_EQ(dead.SlipNormalized, 0.0f);
}

}  // namespace
