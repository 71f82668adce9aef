// The physics wheel on a 1,200 kg box body with four wheels: suspension at rest, holding on a
// slope, driving, braking, sliding, spinning in the air, speed, and reproducibility.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace sk {
namespace {

using test::PhysicsScene;

constexpr float G = 9.81f;
constexpr float Mass = 1200.0f;

// A 1.8 × 0.6 × 4 m box of 1,200 kg on four default wheels mounted at its bottom face,
// 0.8 m either side and 1.4 m ahead and behind its centre. Wheels: 0 front left, 1 front
// right, 2 rear left, 3 rear right.
struct Vehicle {
  GameObject* Object = nullptr;
  Rigidbody* Body = nullptr;
  PhysicsWheel* Wheels[4] = {};

  Vec3 Position() const { return Object->GetTransform().Position(); }
  float Speed() const { return glm::length(Body->Velocity()); }
  void Brake(float torque) {
    for (PhysicsWheel* w : Wheels) w->BrakeTorque = torque;
  }
  bool AllGrounded() const {
    for (PhysicsWheel* w : Wheels)
      if (!w->IsGrounded()) return false;
    return true;
  }
};

constexpr float MountHeight = -0.3f;  // below the body's centre
// Body height above flat ground with the suspension at compression c.
float RideHeight(float compression) {
  const PhysicsWheel defaults;
  return defaults.Radius + (defaults.SuspensionDistance - compression) - MountHeight;
}

Vehicle MakeVehicle(const Vec3& position, const Quat& rotation = VecMath::Identity, const std::string& name = "Car") {
  Vehicle v;
  v.Object = GameObject::Create(name);
  v.Object->GetTransform().SetPositionAndRotation(position, rotation);
  v.Object->AddComponent<BoxCollider>()->SetSize(Vec3(1.8f, 0.6f, 4.0f));
  v.Body = v.Object->AddComponent<Rigidbody>();
  v.Body->SetMass(Mass);
  const Vec3 mounts[4] = {
      {-0.8f, MountHeight, 1.4f}, {0.8f, MountHeight, 1.4f}, {-0.8f, MountHeight, -1.4f}, {0.8f, MountHeight, -1.4f}};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = GameObject::Create(name + "_Wheel" + std::to_string(i), &v.Object->GetTransform());
    w->GetTransform().SetLocalPosition(mounts[i]);
    v.Wheels[i] = w->AddComponent<PhysicsWheel>();
  }
  v.Wheels[0]->ConfigureVehicleSubsteps(40.0f, 13, 8);
  return v;
}

// The static deflection under a quarter of the weight: m·g/4/Spring beyond the spring's
// relaxed point at TargetPosition × SuspensionDistance.
float StaticCompression() {
  const PhysicsWheel w;
  return w.SuspensionSpring.TargetPosition * w.SuspensionDistance + Mass * G / 4.0f / w.SuspensionSpring.Spring;
}

TEST(WheelFrictionCurveTest, RisesToTheExtremumThenEasesToTheAsymptote) {
  const WheelFrictionCurve forward;  // 0.4 / 1, 0.8 / 0.5
  EXPECT_EQ(forward.Evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(forward.Evaluate(0.4f), 1.0f);
  EXPECT_FLOAT_EQ(forward.Evaluate(0.8f), 0.5f);
  EXPECT_FLOAT_EQ(forward.Evaluate(5.0f), 0.5f);
  EXPECT_FLOAT_EQ(forward.Evaluate(-0.4f), 1.0f);                             // by magnitude
  EXPECT_FLOAT_EQ(forward.Evaluate(0.6f), 0.75f);                             // half-way down the smooth step
  EXPECT_NEAR(forward.Evaluate(0.001f) / 0.001f, 2.0f * 1.0f / 0.4f, 0.01f);  // initial slope
  // Continuous and monotonic on each part.
  float previous = 0.0f;
  for (float s = 0.01f; s <= 0.4f; s += 0.01f) {
    EXPECT_GT(forward.Evaluate(s), previous);
    previous = forward.Evaluate(s);
  }
  for (float s = 0.41f; s <= 0.8f; s += 0.01f) {
    EXPECT_LT(forward.Evaluate(s), previous + 1e-6f);
    previous = forward.Evaluate(s);
  }
  EXPECT_FLOAT_EQ(forward.Peak(), 1.0f);
}

TEST(PhysicsWheelTest, SettlesOnFourWheelsAtTheStaticDeflection) {
  // Dropped from 0.5 m it stands on all four wheels within 1 s, below 1 cm/s after 2 s, with
  // each suspension compressed to TargetPosition × travel + m·g/4/Spring = 0.15 + 0.084 m.
  PhysicsScene s;
  s.Floor(0.0f);
  Vehicle car = MakeVehicle(Vec3(0, RideHeight(0.0f) + 0.5f, 0));
  s.Seconds(1.0);
  EXPECT_TRUE(car.AllGrounded());
  s.Seconds(1.0);
  EXPECT_LT(car.Speed(), 0.01f);
  const float expected = StaticCompression();
  EXPECT_NEAR(expected, 0.2341f, 1e-3f);
  for (PhysicsWheel* w : car.Wheels) {
    EXPECT_NEAR(w->Compression(), expected, 0.004f);
    EXPECT_NEAR(w->SprungMass(), Mass / 4.0f, 1.0f);
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.Force, Mass * G / 4.0f, 0.02f * Mass * G / 4.0f);
    EXPECT_NEAR(hit.Normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.Point.y, 0.0f, 1e-4f);
    EXPECT_EQ(hit.HitCollider->Name(), "Floor");
    EXPECT_NEAR(std::fabs(hit.ForwardSlip), 0.0f, 0.01f);
  }
  EXPECT_NEAR(car.Position().y, RideHeight(expected), 0.005f);
  // It stays put: no creep or jitter over the next seconds.
  const Vec3 rest = car.Position();
  s.Seconds(3.0);
  EXPECT_LT(glm::length(car.Position() - rest), 1e-3f);
}

TEST(PhysicsWheelTest, WorldPoseFollowsSuspensionSteeringAndSpin) {
  PhysicsScene s;
  s.Floor(0.0f);
  Vehicle car = MakeVehicle(Vec3(0, RideHeight(StaticCompression()), 0));
  s.Seconds(2.0);
  PhysicsWheel& front = *car.Wheels[1];
  front.SteerAngle = 30.0f;
  s.Steps(1);
  Vec3 position;
  Quat rotation;
  front.GetWorldPose(position, rotation);
  // The centre sits (travel − compression) below the mount.
  const Vec3 mount = front.GetTransform().Position();
  EXPECT_NEAR(glm::length(position - (mount - Vec3(0, front.SuspensionDistance - front.Compression(), 0))), 0.0f,
              1e-3f);
  EXPECT_NEAR(position.y, front.Radius, 0.005f);
  // Steering 30° turns the wheel's forward towards +x.
  const Vec3 forward = rotation * VecMath::Forward;
  EXPECT_NEAR(forward.x, std::sin(30.0f * Mathf::Deg2Rad), 1e-3f);
  WheelHit hit;
  ASSERT_TRUE(front.GetGroundHit(hit));
  EXPECT_NEAR(glm::dot(hit.ForwardDir, Vec3(std::sin(0.5236f), 0, std::cos(0.5236f))), 1.0f, 1e-3f);
  EXPECT_NEAR(hit.SidewaysDir.x, std::cos(0.5236f), 1e-3f);
}

// A slope of 15° falling towards +z, its surface through the origin, and a car standing on it.
struct Slope {
  Quat Tilt = VecMath::Euler(15.0f, 0.0f, 0.0f);
  Vec3 Normal() const { return Tilt * VecMath::Up; }
  Vec3 Downhill() const { return Tilt * VecMath::Forward; }
};

TEST(PhysicsWheelTest, BrakesHoldOnA15DegreeSlopeAndReleasedItRollsDown) {
  // With brakes held it moves less than 1 cm in 10 s; released, it rolls downhill at about
  // g·sin 15° (the wheels' inertia takes a few per cent of that).
  PhysicsScene s;
  Slope slope;
  GameObject* ground = s.Box("Slope", -slope.Normal() * 0.5f, Vec3(60, 1, 200));
  ground->GetTransform().SetRotation(slope.Tilt);
  Vehicle car = MakeVehicle(slope.Normal() * (RideHeight(StaticCompression()) + 0.02f), slope.Tilt);
  car.Brake(3000.0f);
  s.Seconds(2.0);
  EXPECT_TRUE(car.AllGrounded());
  const Vec3 held = car.Position();
  s.Seconds(10.0);
  EXPECT_LT(glm::length(car.Position() - held), 0.01f);
  for (PhysicsWheel* w : car.Wheels) EXPECT_EQ(w->AngularVelocity(), 0.0f);

  car.Brake(0.0f);
  s.Seconds(3.0);
  const float travelled = glm::dot(car.Position() - held, slope.Downhill());
  const float inertiaShare = Mass / (Mass + 4 * 0.5f * 20.0f);  // m / (m + Σ I / r²)
  const float expected = 0.5f * G * std::sin(15.0f * Mathf::Deg2Rad) * inertiaShare * 9.0f;
  EXPECT_NEAR(travelled, expected, 0.05f * expected);
  EXPECT_GT(car.Wheels[0]->Rpm(), 0.0f);  // rolling forward, downhill
}

TEST(PhysicsWheelTest, MotorTorqueOnTwoWheelsAcceleratesIt) {
  // 400 N·m on each rear wheel: a = 2·T/r / (m + Σ I/r²) = 1.84 m/s² while the tyres grip.
  PhysicsScene s;
  s.Floor(0.0f, 400.0f);
  Vehicle car = MakeVehicle(Vec3(0, RideHeight(StaticCompression()), 0));
  s.Seconds(2.0);
  car.Wheels[2]->MotorTorque = car.Wheels[3]->MotorTorque = 400.0f;
  s.Seconds(2.0);
  const float a = 2.0f * 400.0f / 0.35f / (Mass + 4 * 0.5f * 20.0f);
  EXPECT_NEAR(car.Body->Velocity().z, a * 2.0f, 0.05f * a * 2.0f);
  EXPECT_NEAR(car.Body->Velocity().x, 0.0f, 0.01f);
  // The driven wheels turn faster than the ground passes, by the slip at which the curve gives
  // the grip they use: μ = F/N = (T/r)/(m·g/4) = 0.39, on the rising part μ = t·(2 − t) with
  // t = slip/0.4, so slip = −0.4·(1 − √(1 − μ)).
  WheelHit hit;
  ASSERT_TRUE(car.Wheels[2]->GetGroundHit(hit));
  const float mu = (400.0f / 0.35f - 0.5f * 20.0f * 0.35f * a) / (Mass * G / 4.0f);
  EXPECT_NEAR(hit.ForwardSlip, -0.4f * (1.0f - std::sqrt(1.0f - mu)), 0.015f);
  const float groundRpm = car.Body->Velocity().z / 0.35f * 60.0f / (2.0f * Mathf::Pi);
  EXPECT_NEAR(car.Wheels[2]->Rpm(), groundRpm / (1.0f + hit.ForwardSlip), 0.01f * groundRpm);
  // The free front wheels roll with the ground.
  EXPECT_NEAR(car.Wheels[0]->Rpm(), groundRpm, 0.01f * groundRpm);
}

TEST(PhysicsWheelTest, FullThrottleFromRestSpinsTheWheels) {
  // 3,000 N·m on a rear wheel is far past its grip: the tyre spins, forward slip near −1.
  PhysicsScene s;
  s.Floor(0.0f, 400.0f);
  Vehicle car = MakeVehicle(Vec3(0, RideHeight(StaticCompression()), 0));
  s.Seconds(2.0);
  car.Wheels[2]->MotorTorque = car.Wheels[3]->MotorTorque = 3000.0f;
  s.Seconds(0.5);
  WheelHit hit;
  ASSERT_TRUE(car.Wheels[2]->GetGroundHit(hit));
  EXPECT_LT(hit.ForwardSlip, -0.8f);
  EXPECT_GT(car.Wheels[2]->AngularVelocity() * 0.35f, 3.0f * car.Body->Velocity().z);
  // The tyre's pull is then about the asymptote's grip on the rear axle's load.
  EXPECT_GT(car.Body->Velocity().z, 0.5f);
}

TEST(PhysicsWheelTest, LockedWheelsStopInTheDistanceTheirGripAllows) {
  // From 20 m/s with all wheels locked the tyres slide at slip 1, beyond the forward
  // asymptote: μ = 0.5, so the car stops in v²/(2·μ·g) = 40.8 m (within 5 %; the last metre
  // per second grips statically and shortens it a little).
  PhysicsScene s;
  s.Floor(0.0f, 400.0f);
  Vehicle car = MakeVehicle(Vec3(0, RideHeight(StaticCompression()), -150));
  s.Seconds(2.0);
  const Vec3 start = car.Position();
  car.Body->SetVelocity(Vec3(0, 0, 20));
  car.Brake(20000.0f);
  s.Steps(5);
  WheelHit hit;
  ASSERT_TRUE(car.Wheels[0]->GetGroundHit(hit));
  EXPECT_NEAR(hit.ForwardSlip, 1.0f, 1e-3f);
  for (PhysicsWheel* w : car.Wheels) EXPECT_EQ(w->AngularVelocity(), 0.0f);
  s.Seconds(6.0);
  EXPECT_LT(car.Speed(), 0.01f);
  const float distance = car.Position().z - start.z;
  const float expected = 20.0f * 20.0f / (2.0f * 0.5f * G);
  EXPECT_NEAR(distance, expected, 0.05f * expected);
  EXPECT_NEAR(car.Position().x, 0.0f, 0.05f);
}

TEST(PhysicsWheelTest, ASidewaysSlideStopsAtTheSidewaysGrip) {
  // Pushed sideways at 10 m/s the tyres slide far past the sideways asymptote (μ = 0.75): the
  // car stops in v²/(2·0.75·g) = 6.8 m, reading a positive slip angle while sliding right.
  PhysicsScene s;
  s.Floor(0.0f, 400.0f);
  Vehicle car = MakeVehicle(Vec3(0, RideHeight(StaticCompression()), 0));
  s.Seconds(2.0);
  const Vec3 start = car.Position();
  car.Body->SetVelocity(Vec3(10, 0, 0));
  s.Steps(3);
  WheelHit hit;
  ASSERT_TRUE(car.Wheels[0]->GetGroundHit(hit));
  EXPECT_GT(hit.SidewaysSlip, 1.4f);
  EXPECT_LT(hit.SidewaysSlip, 1.5708f);
  s.Seconds(4.0);
  EXPECT_LT(car.Speed(), 0.01f);
  const float expected = 100.0f / (2.0f * 0.75f * G);
  EXPECT_NEAR(car.Position().x - start.x, expected, 0.06f * expected);
  EXPECT_LT(VecMath::Angle(car.Object->GetTransform().Rotation(), VecMath::Identity), 3.0f);
}

TEST(PhysicsWheelTest, AWheelInTheAirSpinsDownByItsDampingAndBrakesStopWithoutReversing) {
  // Held up on a kinematic body, a wheel spun up and let go slows as ω(t) = ω0·exp(−c·t/I),
  // with c the damping rate and I = ½·m·r². A brake then stops it and does not turn it back.
  PhysicsScene s;
  Vehicle car = MakeVehicle(Vec3(0, 50, 0));
  car.Body->SetIsKinematic(true);
  PhysicsWheel& w = *car.Wheels[0];
  w.MotorTorque = 100.0f;
  s.Seconds(0.5);
  EXPECT_FALSE(w.IsGrounded());
  w.MotorTorque = 0.0f;
  s.Steps(1);
  const float start = w.AngularVelocity();
  EXPECT_GT(start, 30.0f);
  s.Seconds(2.0);
  const float inertia = 0.5f * w.Mass * w.Radius * w.Radius;
  EXPECT_NEAR(w.AngularVelocity() / start, std::exp(-w.WheelDampingRate * 2.0f / inertia), 1e-3f);
  EXPECT_NEAR(w.Compression(), 0.0f, 1e-6f);  // hanging at full extension

  w.BrakeTorque = 50.0f;
  s.Seconds(2.0);
  EXPECT_EQ(w.AngularVelocity(), 0.0f);
}

TEST(PhysicsWheelTest, StaysStableAt100MetresPerSecond) {
  // A straight run at 100 m/s for 5 s: the body's height wanders less than 2 cm and its swing
  // does not grow from the first half of the run to the second. The spinning wheels' damping
  // (about 70 N·m each at this speed) slows it a few m/s; it keeps its course.
  PhysicsScene s;
  s.Box("Runway", Vec3(0, -0.5f, 0), Vec3(40, 1, 3000));
  Vehicle car = MakeVehicle(Vec3(0, RideHeight(StaticCompression()), -1400));
  s.Seconds(2.0);
  car.Body->SetVelocity(Vec3(0, 0, 100));
  s.Seconds(0.5);  // the wheels spin up to speed
  auto swing = [&](int steps) {
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < steps; ++i) {
      s.Steps(1);
      lo = std::min(lo, car.Position().y);
      hi = std::max(hi, car.Position().y);
    }
    return hi - lo;
  };
  const float first = swing(110);
  const float second = swing(110);
  EXPECT_LT(first, 0.02f);
  EXPECT_LE(second, first + 1e-3f);
  EXPECT_GT(car.Body->Velocity().z, 90.0f);
  EXPECT_NEAR(car.Position().x, 0.0f, 0.1f);
  EXPECT_LT(std::fabs(car.Body->Velocity().x), 0.02f);
  EXPECT_TRUE(car.AllGrounded());
  EXPECT_NEAR(car.Wheels[0]->AngularVelocity() * 0.35f, car.Body->Velocity().z, 0.02f * car.Body->Velocity().z);
}

TEST(PhysicsWheelTest, SleepingCarWakesWhenCommanded) {
  PhysicsScene s;
  s.Floor(0.0f);
  Vehicle car = MakeVehicle(Vec3(0, RideHeight(StaticCompression()), 0));
  s.Seconds(5.0);
  EXPECT_TRUE(car.Body->IsSleeping());
  car.Wheels[2]->MotorTorque = car.Wheels[3]->MotorTorque = 300.0f;
  s.Seconds(1.0);
  EXPECT_GT(car.Body->Velocity().z, 0.5f);
}

TEST(PhysicsWheelTest, WheelWithoutABodyReportsAnError) {
  PhysicsScene s;
  LogCapture capture;
  GameObject* loose = GameObject::Create("Loose");
  loose->AddComponent<PhysicsWheel>();
  s.Steps(1);
  EXPECT_TRUE(capture.Contains("[Loose] PhysicsWheel without a Rigidbody"));
  EXPECT_FALSE(loose->GetComponent<PhysicsWheel>()->IsGrounded());
}

// Three cars driving with scripted commands among loose boxes, 1,000 steps.
std::vector<float> RunScenario() {
  PhysicsScene s;
  s.Floor(0.0f, 400.0f);
  std::vector<Vehicle> cars;
  for (int i = 0; i < 3; ++i)
    cars.push_back(MakeVehicle(Vec3(i * 5.0f, RideHeight(0.2f) + 0.1f * i, 0), VecMath::Euler(0, i * 10.0f, 0),
                               "Car" + std::to_string(i)));
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 5; ++i)
    boxes.push_back(s.Box("Box" + std::to_string(i), Vec3(i * 2.0f, 3.0f + i, 20.0f), Vec3(0.8f), 30.0f));
  for (int step = 0; step < 1000; ++step) {
    for (size_t c = 0; c < cars.size(); ++c) {
      Vehicle& car = cars[c];
      const float phase = step * 0.01f + static_cast<float>(c);
      car.Wheels[0]->SteerAngle = car.Wheels[1]->SteerAngle = 25.0f * std::sin(phase);
      car.Wheels[2]->MotorTorque = car.Wheels[3]->MotorTorque = step < 600 ? 500.0f : 0.0f;
      car.Brake(step >= 800 ? 2000.0f : 0.0f);
    }
    s.Steps(1);
  }
  std::vector<float> state;
  auto add = [&state](const Vec3& v) { state.insert(state.end(), {v.x, v.y, v.z}); };
  for (Vehicle& car : cars) {
    add(car.Position());
    const Quat q = car.Object->GetTransform().Rotation();
    state.insert(state.end(), {q.x, q.y, q.z, q.w});
    for (PhysicsWheel* w : car.Wheels) state.push_back(w->AngularVelocity());
  }
  for (GameObject* b : boxes) add(b->GetTransform().Position());
  return state;
}

TEST(PhysicsWheelTest, IdenticalWorldsGiveBitIdenticalResults) {
  const std::vector<float> a = RunScenario();
  const std::vector<float> b = RunScenario();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // The cars did drive somewhere.
  EXPECT_GT(std::fabs(a[2]) + std::fabs(a[0]), 5.0f);
}

}  // namespace
}  // namespace sk
