/*
 * Tests the game's Wheel and BikeWheel from three sides. WheelTest hands made-up hits straight to
 * ApplyGroundHit and reads back the smoothed slips, the temperature, the surface and the friction
 * it writes to the physics wheel. WheelSetupTest covers creation, including the two ways a wheel
 * refuses to be set up, and the link to the vehicle's reset. SeenWheelTest adds a camera and runs
 * whole frames, because the visuals move only while the car is seen. Tables of cases reuse one
 * wheel, so a case either resets the state it depends on or builds on the case before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "VehicleTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/render/device/Window.h"
#include "vehicle/BikeWheel.h"

namespace {

using vehicletest::TestCar;
using vehicletest::VehicleScene;

// The time passed with each hand-fed hit, the same as the scene's frame.
constexpr float Step = 0.02f;

// A car floating without gravity, whose wheels are fed ground hits by hand: the engine is not
// stepped, so nothing but the test touches the wheels' bookkeeping.
class WheelTest : public ::testing::Test {
 protected:
  // The curve limits set here, extremum 0.4 and asymptote 0.8 in both directions, are what the
  // expected slip and temperature results below are worked out from.
  void SetUp() override {
    car = scene.Car(sk::Vec3(0.0f, 50.0f, 0.0f));
    car.Body->SetUseGravity(false);
    wheel = car.Wheels[TestCar::FL];
    sk::PhysicsWheel& physics = *wheel->PhysicsWheel;
    physics.ForwardFriction.ExtremumSlip = 0.4f;
    physics.ForwardFriction.AsymptoteSlip = 0.8f;
    physics.SidewaysFriction.ExtremumSlip = 0.4f;
    physics.SidewaysFriction.AsymptoteSlip = 0.8f;
  }
  // With no collider the hit still counts as ground, but ground without an entity, which gives the
  // default surface.
  sk::WheelHit Hit(float forwardSlip, float sidewaysSlip, sk::Collider* ground = nullptr) const {
    sk::WheelHit hit;
    hit.Point = sk::Vec3(1.0f, 0.0f, 2.0f);
    hit.ForwardSlip = forwardSlip;
    hit.SidewaysSlip = sidewaysSlip;
    hit.HitCollider = ground;
    return hit;
  }
  // Repeats one identical hit. Being in the air is a different input: a null hit passed to
  // ApplyGroundHit directly.
  void Feed(float forwardSlip, float sidewaysSlip, int steps = 1, sk::Collider* ground = nullptr) {
    const sk::WheelHit hit = Hit(forwardSlip, sidewaysSlip, ground);
    for (int i = 0; i < steps; ++i) wheel->ApplyGroundHit(&hit, Step);
  }

  VehicleScene scene;
  TestCar car;
  Wheel* wheel = nullptr;
};

// The new value is the mean of the old one and the size of the fed slip. Three hits of 1.0 from
// rest give 0.5, 0.75 and 0.875; a hit of 0.4 followed by 0 gives 0.2, then 0.1. After 30 equal
// hits the remaining gap is below the tolerance.
TEST_F(WheelTest, EachStepHalvesTheWeightOfThePastSlip) {
  struct Case {
    std::vector<float> Slips;  // one step each
    float Smoothed;
  };
  const Case cases[] = {
      {{0.4f}, 0.2f},       {std::vector<float>(30, 0.4f), 0.4f},
      {{-0.4f}, 0.2f},  // the size of the slip, whatever its sign
      {{0.4f, 0.0f}, 0.1f}, {{1.0f, 1.0f, 1.0f}, 0.875f},
  };
  for (const Case& c : cases) {
    // The cases share one wheel, so the past of the previous case is cleared.
    wheel->CurrentForwardSlip = wheel->CurrentSidewaysSlip = 0.0f;
    // The sideways slip gets the opposite sign, so every row also checks that the sign is dropped.
    for (float slip : c.Slips) Feed(slip, -slip);
    EXPECT_NEAR(wheel->CurrentForwardSlip, c.Smoothed, 1e-6f) << c.Slips.size() << " steps";
    EXPECT_NEAR(wheel->CurrentSidewaysSlip, c.Smoothed, 1e-6f) << c.Slips.size() << " steps";
    EXPECT_FLOAT_EQ(wheel->CurrentMaxSlip(), c.Smoothed);
  }
  EXPECT_EQ(wheel->HitPoint, sk::Vec3(1.0f, 0.0f, 2.0f));
  // GetHit returns the last hit as it was fed, not the smoothed value, which stands at 0.875 here.
  EXPECT_EQ(wheel->GetHit().ForwardSlip, 1.0f);
}

TEST_F(WheelTest, SlipNormalizedStartsAtTheForwardExtremumButAtTheSidewaysAsymptote) {
  struct Case {
    float Forward, Sideways;  // smoothed slips
    float Normalized;
  };
  const Case cases[] = {
      {0.6f, 0.0f, 0.5f}, {0.3f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, 0.6f, 0.0f},
      {0.0f, 1.0f, 0.5f}, {0.0f, 2.0f, 1.0f}, {0.6f, 1.0f, 0.5f}, {0.7f, 0.9f, 0.75f},
  };
  for (const Case& c : cases) {
    // Steady slips: the smoothed values are the fed ones.
    wheel->CurrentForwardSlip = c.Forward;
    wheel->CurrentSidewaysSlip = c.Sideways;
    Feed(c.Forward, c.Sideways);
    EXPECT_NEAR(wheel->SlipNormalized, c.Normalized, 1e-5f) << c.Forward << " / " << c.Sideways;
  }
}

// Equal limits make the ramp zero wide, so a plain division would have a zero divisor. The result
// has to jump instead: 0.4 lies below the limit of 0.5 and gives 0, 0.6 lies above it and gives 1.
TEST_F(WheelTest, ACurveWhoseAsymptoteIsAtItsExtremumGivesAStepNotANumberError) {
  wheel->PhysicsWheel->ForwardFriction.ExtremumSlip = 0.5f;
  wheel->PhysicsWheel->ForwardFriction.AsymptoteSlip = 0.5f;
  wheel->PhysicsWheel->SidewaysFriction.ExtremumSlip = 0.5f;
  wheel->PhysicsWheel->SidewaysFriction.AsymptoteSlip = 0.5f;
  wheel->CurrentForwardSlip = 0.4f;
  Feed(0.4f, 0.0f);
  EXPECT_EQ(wheel->SlipNormalized, 0.0f);
  // Seeded with the slip about to be fed, so the average stays at 0.6 instead of starting at 0.3,
  // below the limit.
  wheel->CurrentSidewaysSlip = 0.6f;
  Feed(0.4f, 0.6f);
  EXPECT_EQ(wheel->SlipNormalized, 1.0f);
}

TEST_F(WheelTest, TemperatureRisesAndFallsByATenthPerSecond) {
  ASSERT_EQ(wheel->TemperatureChangeSpeed, 0.1f);
  // Without this seed the average would climb from 0 and the first steps would not yet heat the
  // wheel. With it, all 250 steps count: 250 × 0.02 s × 0.1 = 0.5.
  wheel->CurrentSidewaysSlip = 0.95f;  // already sliding steadily
  Feed(0.0f, 0.95f, 250);              // 5 s sliding beyond the sideways asymptote (0.8)
  EXPECT_TRUE(wheel->HasSideSlip());
  EXPECT_FALSE(wheel->HasForwardSlip());
  EXPECT_NEAR(wheel->WheelTemperature, 0.5f, 1e-4f);
  // No ground cools at the same rate: 2 s take off 0.2, leaving 0.3.
  for (int i = 0; i < 100; ++i) wheel->ApplyGroundHit(nullptr, Step);  // 2 s in the air
  EXPECT_NEAR(wheel->WheelTemperature, 0.3f, 1e-4f);
  for (int i = 0; i < 150; ++i) wheel->ApplyGroundHit(nullptr, Step);
  EXPECT_EQ(wheel->WheelTemperature, 0.0f);
  // 15 s at 0.1 per second would add 1.5, so the upper limit is reached with time to spare, even
  // though the first few steps are still building up slip.
  Feed(0.9f, 0.0f, 750);  // 15 s of wheelspin: it stops at 1
  EXPECT_EQ(wheel->WheelTemperature, 1.0f);
  // The first averaged forward slip is (0.9 + 0.5) / 2 = 0.7, already below 0.8, so all 50 steps
  // cool: 1 - 0.1 = 0.9.
  Feed(0.5f, 0.5f, 50);  // rolling within grip: cools
  EXPECT_NEAR(wheel->WheelTemperature, 0.9f, 1e-4f);
}

TEST_F(WheelTest, InTheAirTheSlipsAreGoneAndTheSurfaceIsTheDefault) {
  sk::GameObject* grass = scene.Ground("Grass", sk::Vec3(0.0f), sk::Vec2(10.0f, 10.0f), scene.Grass);
  // Five hits bring both slips to about 0.87, past both asymptotes, so there is something for the
  // next step to clear.
  Feed(0.9f, 0.9f, 5, grass->GetComponent<sk::BoxCollider>());
  ASSERT_EQ(wheel->CurrentGroundConfig(), scene.Grass.get());
  ASSERT_GT(wheel->SlipNormalized, 0.0f);
  // A null hit sets the slips to zero at once; it does not halve them as a hit with zero slip
  // would.
  wheel->ApplyGroundHit(nullptr, Step);
  EXPECT_EQ(wheel->CurrentForwardSlip, 0.0f);
  EXPECT_EQ(wheel->CurrentSidewaysSlip, 0.0f);
  EXPECT_EQ(wheel->SlipNormalized, 0.0f);
  EXPECT_EQ(wheel->CurrentGroundConfig(), scene.Asphalt.get());
  EXPECT_EQ(wheel->PhysicsWheel->ForwardFriction.Stiffness, 1.0f);
}

// The path runs from the hit's collider to the ground entity on its object and on to that entity's
// surface. Three outcomes are kept apart: an entity with a surface gives that surface, no entity
// gives the default, and an entity without a surface gives null.
TEST_F(WheelTest, TheSurfaceComesFromTheGroundEntityOfTheHitObject) {
  sk::GameObject* grass = scene.Ground("Grass", sk::Vec3(0.0f), sk::Vec2(10.0f, 10.0f), scene.Grass);
  sk::GameObject* rock = scene.Ground("Rock", sk::Vec3(20.0f, 0.0f, 0.0f), sk::Vec2(2.0f, 2.0f), nullptr);
  sk::GameObject* bare = scene.Ground("Bare", sk::Vec3(40.0f, 0.0f, 0.0f), sk::Vec2(2.0f, 2.0f), nullptr);
  bare->AddComponent<ObjectGroundEntity>();  // an entity without a surface
  sk::PhysicsWheel& physics = *wheel->PhysicsWheel;
  EXPECT_EQ(wheel->CurrentGroundConfig(), scene.Asphalt.get()) << "the default surface from creation";
  EXPECT_EQ(wheel->DefaultGroundConfig(), scene.Asphalt.get());

  Feed(0.1f, 0.1f, 1, grass->GetComponent<sk::BoxCollider>());
  EXPECT_EQ(wheel->CurrentGroundConfig(), scene.Grass.get());
  EXPECT_FLOAT_EQ(physics.ForwardFriction.Stiffness, 0.6f);
  EXPECT_FLOAT_EQ(physics.SidewaysFriction.Stiffness, 0.6f);
  EXPECT_EQ(physics.ForwardFriction.ExtremumSlip, 0.4f) << "the rest of the curve stays as authored";

  Feed(0.1f, 0.1f, 1, rock->GetComponent<sk::BoxCollider>());
  EXPECT_EQ(wheel->CurrentGroundConfig(), scene.Asphalt.get()) << "no ground entity: the default surface";
  EXPECT_FLOAT_EQ(physics.SidewaysFriction.Stiffness, 1.0f);

  // Back on grass first, so the stiffness is 0.6 before the bare box is hit. If the empty surface
  // reset the curves, the check would read 1.0.
  Feed(0.1f, 0.1f, 1, grass->GetComponent<sk::BoxCollider>());
  Feed(0.1f, 0.1f, 1, bare->GetComponent<sk::BoxCollider>());
  EXPECT_EQ(wheel->CurrentGroundConfig(), nullptr);
  EXPECT_FLOAT_EQ(physics.ForwardFriction.Stiffness, 0.6f) << "an empty surface leaves the curves";

  // Setting the surface it already has changes nothing, even a hand-made stiffness.
  wheel->SetCurrentGroundConfig(scene.Grass.get());
  // A value that belongs to neither surface, so a rewrite by the repeated call would show.
  physics.ForwardFriction.Stiffness = 0.3f;
  wheel->SetCurrentGroundConfig(scene.Grass.get());
  EXPECT_EQ(physics.ForwardFriction.Stiffness, 0.3f);
}

// Each row runs a command and then reads the physics wheel. The rows run in order on the same two
// wheels, so some of them also show that a command replaces what an earlier one left.
TEST_F(WheelTest, CommandsAreScaledByTheWheelsOwnSettings) {
  sk::PhysicsWheel& physics = *wheel->PhysicsWheel;  // a front wheel: steers, no drive, no hand brake
  Wheel& rear = *car.Wheels[TestCar::RL];
  struct Case {
    const char* What;
    std::function<void()> Command;
    // A function and not a value, because it must be read after the command has run.
    std::function<float()> Reading;
    float Expected;
  };
  // The first row leaves 1,500 of brake torque on the front wheel, and the second expects 0. So
  // the hand brake call writes the torque even on a wheel without a hand brake, replacing the
  // pedal's.
  const Case cases[] = {
      {"brake pedal half way", [&] { wheel->SetBrakeTorque(0.5f); }, [&] { return physics.BrakeTorque; },
       0.5f * TestCar::MaxBrakeTorque},
      {"hand brake on a wheel without it", [&] { wheel->SetHandBrake(true); }, [&] { return physics.BrakeTorque; },
       0.0f},
      {"hand brake on a hand-brake wheel", [&] { rear.SetHandBrake(true); },
       [&] { return rear.PhysicsWheel->BrakeTorque; }, TestCar::MaxBrakeTorque},
      {"hand brake released", [&] { rear.SetHandBrake(false); }, [&] { return rear.PhysicsWheel->BrakeTorque; }, 0.0f},
      {"motor on a wheel that does not drive", [&] { wheel->SetMotorTorque(300.0f); },
       [&] { return physics.MotorTorque; }, 0.0f},
      {"motor forced on it", [&] { wheel->SetMotorTorque(300.0f, true); }, [&] { return physics.MotorTorque; }, 300.0f},
      {"motor on a drive wheel", [&] { rear.SetMotorTorque(-120.0f); }, [&] { return rear.PhysicsWheel->MotorTorque; },
       -120.0f},
      {"counter-steer at -0.5",
       [&] {
         // A negative share steers against the wheel: -0.5 × 25 = -12.5 degrees.
         wheel->SteerPercent = -0.5f;
         wheel->SetSteerAngle(25.0f);
       },
       [&] { return physics.SteerAngle; }, -12.5f},
      {"a wheel that does not steer", [&] { rear.SetSteerAngle(25.0f); }, [&] { return rear.PhysicsWheel->SteerAngle; },
       0.0f},
  };
  for (const Case& c : cases) {
    c.Command();
    EXPECT_FLOAT_EQ(c.Reading(), c.Expected) << c.What;
  }
  // SteerPercent is still -0.5 here, so a counter-steering wheel counts as a steering wheel too.
  EXPECT_TRUE(wheel->IsSteeringWheel());
  EXPECT_FALSE(rear.IsSteeringWheel());
  EXPECT_EQ(wheel->Radius(), TestCar::Radius);
}

TEST_F(WheelTest, ADeadWheelIsNotGroundedWhateverItsPhysicsWheelSays) {
  // The wheel's mount is at 50 - 0.25 = 49.75, which is 0.45 above this floor and within the 0.65
  // of radius plus travel. This test steps the engine, because a real contact is needed.
  scene.Ground("Floor", sk::Vec3(0.0f, 49.3f, 0.0f), sk::Vec2(10.0f, 10.0f), scene.Asphalt);
  scene.Steps(5);
  ASSERT_TRUE(wheel->PhysicsWheel->IsGrounded());
  ASSERT_TRUE(wheel->IsGrounded());
  // Health is written directly, which skips the death handling that would switch the physics wheel
  // off. The two answers can then differ.
  wheel->Health = 0.0f;  // dead, with the physics wheel still working
  EXPECT_TRUE(wheel->PhysicsWheel->IsGrounded());
  EXPECT_FALSE(wheel->IsGrounded());
}

TEST_F(WheelTest, AResetClearsTheSlipsAndReturnsToTheDefaultSurface) {
  sk::GameObject* grass = scene.Ground("Grass", sk::Vec3(0.0f), sk::Vec2(10.0f, 10.0f), scene.Grass);
  Feed(0.9f, 0.9f, 3, grass->GetComponent<sk::BoxCollider>());
  ASSERT_GT(wheel->SlipNormalized, 0.0f);
  // The reset reaches the wheels through the vehicle's ResetVehicleAction, to which each of them
  // subscribes.
  car.Controller->ResetVehicle();
  // Only the front left wheel was fed hits; the other three must come out of the reset in the same
  // state.
  for (Wheel* each : car.Wheels) {
    EXPECT_EQ(each->CurrentForwardSlip, 0.0f);
    EXPECT_EQ(each->CurrentSidewaysSlip, 0.0f);
    EXPECT_EQ(each->SlipNormalized, 0.0f);
    EXPECT_EQ(each->CurrentGroundConfig(), scene.Asphalt.get());
  }
  EXPECT_EQ(wheel->PhysicsWheel->SidewaysFriction.Stiffness, 1.0f);
}

// The health runs on through the rows: 100, then 50, then 20 because MaxDamage caps the hit at 30,
// and still 20 because negative damage neither heals nor turns anything.
TEST_F(WheelTest, DamageWobblesTheVisualsPartsByTheShareOfHealthItTook) {
  struct Case {
    float MaxDamage;
    float Damage;
    float Degrees;  // MaxVisualDamageAngle (5) × the damage taken / InitHealth (100)
  };
  const Case cases[] = {{sk::Mathf::Infinity, 50.0f, 2.5f}, {30.0f, 50.0f, 1.5f}, {sk::Mathf::Infinity, -5.0f, 0.0f}};
  for (const Case& c : cases) {
    wheel->MaxDamage = c.MaxDamage;
    // The turns add up from hit to hit, so each row measures from the rotations just before its
    // own.
    std::vector<sk::Quat> before;
    for (const auto& child : wheel->ViewChilds) before.push_back(child->LocalRotation());
    const float health = wheel->Health;
    wheel->SetDamage(c.Damage);
    EXPECT_FLOAT_EQ(health - wheel->Health, std::max(0.0f, std::min(c.Damage, c.MaxDamage)));
    for (size_t i = 0; i < before.size(); ++i) {
      // The inverse of the old rotation times the new one leaves only the turn this hit added, in
      // the part's own axes.
      const sk::Quat turn = sk::VecMath::Inverse(before[i]) * wheel->ViewChilds[i]->LocalRotation();
      EXPECT_TRUE(sk::VecMath::Approximately(turn, sk::VecMath::AngleAxis(c.Degrees, sk::VecMath::Up)))
          << c.Damage << " damage, child " << i;
    }
  }
  ASSERT_EQ(wheel->ViewChilds.size(), 2u);
  EXPECT_EQ(wheel->ViewChilds[0]->GetGameObject().Name, "Rim");
  EXPECT_EQ(wheel->ViewChilds[1]->GetGameObject().Name, "Tyre");

  // A dead wheel still wobbles further when hit.
  wheel->MaxDamage = sk::Mathf::Infinity;
  // 20 health is left from the rows above, so this kills the wheel.
  wheel->SetDamage(100.0f);
  ASSERT_TRUE(wheel->IsDead());
  const sk::Quat dead = wheel->ViewChilds[0]->LocalRotation();
  // 20 / 100 × 5 gives one more degree.
  wheel->SetDamage(20.0f);
  EXPECT_TRUE(sk::VecMath::Approximately(sk::VecMath::Inverse(dead) * wheel->ViewChilds[0]->LocalRotation(),
                                         sk::VecMath::AngleAxis(1.0f, sk::VecMath::Up)));
}

TEST_F(WheelTest, ALethalHitStopsTheWheelAndItsVisualComesOffOnce) {
  int deaths = 0;
  wheel->OnDeathAction.Add([&deaths] { ++deaths; });
  // Slip values are set by hand, so that the zeros below show the death cleared them.
  wheel->CurrentForwardSlip = 0.7f;
  wheel->SlipNormalized = 0.5f;
  // More than the full health of 100, so a single hit is enough.
  wheel->SetDamage(150.0f);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(wheel->Enabled());
  EXPECT_FALSE(wheel->PhysicsWheel->Enabled());
  EXPECT_EQ(wheel->CurrentForwardSlip, 0.0f);
  EXPECT_EQ(wheel->SlipNormalized, 0.0f);
  EXPECT_FALSE(wheel->GetHit().HitCollider);
  sk::GameObject& view = wheel->WheelView->GetGameObject();
  // The visual has been taken out of the car's hierarchy and given a body, so it moves on its own.
  EXPECT_EQ(view.ParentObject(), nullptr);
  EXPECT_EQ(view.GetComponents<sk::Rigidbody>().size(), 1u);

  // Calling Death directly runs the listeners again, so the count goes to 2, but the view must
  // keep its single body.
  wheel->Death();  // announced again: no second body
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(view.GetComponents<sk::Rigidbody>().size(), 1u);
}

TEST(WheelSetupTest, AWheelOutsideAnyVehicleReportsAndRemovesItself) {
  sk::Engine engine;
  engine.AddModule<sk::PhysicsWorld>();
  sk::LogCapture capture;
  // The object has no parent, so there is no vehicle for the wheel to find.
  sk::GameObject* object = sk::GameObject::Create("LooseWheel");
  object->AddComponent<sk::PhysicsWheel>();
  auto* wheel = object->AddComponent<Wheel>();
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"[Wheel] Parents without CarController"});
  EXPECT_FALSE(wheel->Enabled());
  EXPECT_FALSE(wheel->PhysicsWheel);  // nothing else was set up
  // The wheel is disabled at once, but the component itself goes away only with the next frame.
  engine.Frame(0.02);
  EXPECT_EQ(object->GetComponent<Wheel>(), nullptr);
  // The scene has no detection, and a wheel that gives up this early must not have caused one to
  // be created.
  EXPECT_EQ(sk::GameObject::FindObjectOfType<GroundDetection>(), nullptr);
}

TEST(WheelSetupTest, AWheelWithoutAPhysicsWheelReportsAndRemovesItself) {
  VehicleScene scene;
  TestCar car = scene.Car(sk::Vec3(0.0f, 5.0f, 0.0f));
  sk::LogCapture capture;
  // Hung under a complete car, so the vehicle is found and the missing PhysicsWheel is the only
  // fault. The object is active, so the error is logged as soon as the component is added.
  sk::GameObject* object = sk::GameObject::Create("Spare", &car.Object->GetTransform());
  object->AddComponent<Wheel>();
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"[Spare] Wheel without PhysicsWheel"});
  scene.Steps(1);
  EXPECT_EQ(object->GetComponent<Wheel>(), nullptr);
}

// Each of the four wheels adds one listener to the vehicle's reset, and a destroyed wheel must
// take its own away again, leaving three.
TEST(WheelSetupTest, CreationConfiguresTheSubStepsAndRemembersItsPlace) {
  VehicleScene scene;
  TestCar car = scene.Car(sk::Vec3(0.0f, 5.0f, 0.0f));
  Wheel& wheel = *car.Wheels[TestCar::RR];
  EXPECT_EQ(wheel.Vehicle.Get(), car.Controller);
  EXPECT_EQ(wheel.PhysicsWheel.Get(), wheel.GetGameObject().GetComponent<sk::PhysicsWheel>());
  EXPECT_EQ(wheel.LocalPositionOnAwake, sk::Vec3(0.9f, -0.25f, -1.4f));
  EXPECT_TRUE(wheel.IsInited());
  EXPECT_EQ(wheel.InitHealth(), 100.0f);
  EXPECT_EQ(car.Controller->ResetVehicleAction.Count(), 4u);
  // A wheel that goes away stops listening to the vehicle's reset.
  sk::GameObject::Destroy(&wheel.GetGameObject());
  // Destruction is deferred, so the count drops only after a frame.
  scene.Steps(1);
  EXPECT_EQ(car.Controller->ResetVehicleAction.Count(), 3u);
  // Calls the listeners that remain; one left behind by the destroyed wheel would run on an object
  // that is gone.
  car.Controller->ResetVehicle();
}

// A scene whose camera looks at the car, so that the per-frame steps run.
class SeenWheelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Visibility is worked out by the render system. The null device lets it run without a window
    // or a graphics card.
    scene.engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>());
    camera = sk::GameObject::Create("Camera");
    camera->GetTransform().SetPosition(sk::Vec3(0.0f, 3.0f, -12.0f));
    camera->GetTransform().LookAt(sk::Vec3(0.0f));
    camera->AddComponent<sk::Camera>();
    scene.Ground("Floor", sk::Vec3(0.0f), sk::Vec2(100.0f, 100.0f), scene.Asphalt);
  }
  VehicleScene scene;
  sk::GameObject* camera = nullptr;
};

TEST_F(SeenWheelTest, TheVisualAndTheCalliperFollowThePhysicsWheelWhileTheCarIsSeen) {
  TestCar car = scene.Car(sk::Vec3(0.0f, 0.7f, 0.0f));
  Wheel& wheel = *car.Wheels[TestCar::FR];
  // Made after the car has started, so the reference is picked up while the scene is running and
  // not only at creation.
  sk::GameObject* calliper = sk::GameObject::Create("Calliper", &wheel.GetTransform());
  wheel.BrakeSupport = &calliper->GetTransform();
  // Time for the car to settle on the floor and to be registered as visible.
  scene.Seconds(1.0);
  for (int i = 0; i < 10; ++i) {
    car.Steer(20.0f);
    scene.Steps(1);
  }
  sk::Vec3 position;
  sk::Quat rotation;
  // Read after the last frame, so the visual and the physics wheel are compared in the same state.
  wheel.PhysicsWheel->GetWorldPose(position, rotation);
  EXPECT_LT(glm::distance(wheel.WheelView->Position(), position), 1e-4f);
  EXPECT_TRUE(sk::VecMath::Approximately(wheel.WheelView->Rotation(), rotation));
  EXPECT_EQ(wheel.Position, position);
  EXPECT_LT(glm::distance(calliper->GetTransform().Position(), position), 1e-4f);
  // The calliper takes the steering angle but not the rolling of the wheel, so its rotation is
  // exactly 20 degrees about the up axis.
  EXPECT_TRUE(sk::VecMath::Approximately(calliper->GetTransform().LocalRotation(),
                                         sk::VecMath::AngleAxis(20.0f, sk::VecMath::Up)));

  // Off screen the visuals are left where they are on the car.
  camera->GetTransform().LookAt(sk::Vec3(0.0f, 3.0f, -100.0f));
  // The car must first be known to be out of view; only then is the resting pose taken.
  scene.Seconds(1.0);
  ASSERT_FALSE(car.Controller->VehicleIsVisible());
  const sk::Vec3 left = wheel.WheelView->LocalPosition();
  for (int i = 0; i < 10; ++i) {
    // Steering the other way would turn the calliper to -20 degrees if the visuals were still
    // updated, yet it must still read 20.
    car.Steer(-20.0f);
    scene.Steps(1);
  }
  EXPECT_EQ(wheel.WheelView->LocalPosition(), left);
  EXPECT_TRUE(sk::VecMath::Approximately(calliper->GetTransform().LocalRotation(),
                                         sk::VecMath::AngleAxis(20.0f, sk::VecMath::Up)));
}

TEST_F(SeenWheelTest, ABikeWheelSpinsItsVisualInStepWithThePhysicsWheel) {
  TestCar car = scene.Car(sk::Vec3(0.0f, 0.7f, 0.0f), sk::VecMath::Identity, "Bike");
  // A bike wheel in place of the rear left one.
  sk::GameObject* object = sk::GameObject::Create("BikeWheel", &car.Object->GetTransform());
  // Inactive while it is put together, because the car above it is already running and the
  // components would start half set up.
  object->SetActive(false);
  object->GetTransform().SetLocalPosition(sk::Vec3(0.0f, 0.25f, 3.0f));  // high enough to spin freely
  auto* physics = object->AddComponent<sk::PhysicsWheel>();
  physics->Radius = 0.3f;
  // No damping, so the wheel keeps its speed once the motor is off.
  physics->WheelDampingRate = 0.0f;
  auto* bike = object->AddComponent<BikeWheel>();
  // Without this SetMotorTorque would leave the wheel standing.
  bike->DriveWheel = true;
  sk::GameObject* view = sk::GameObject::Create("View", &object->GetTransform());
  bike->WheelView = &view->GetTransform();
  object->SetActive(true);

  scene.Seconds(0.6);  // seen from now on
  for (int i = 0; i < 10; ++i) {
    bike->SetMotorTorque(10.0f);
    scene.Steps(1);
  }
  // The torque stays until it is overwritten, so it is set to zero and given a step before the
  // speed is read.
  bike->SetMotorTorque(0.0f);
  scene.Steps(1);
  ASSERT_FALSE(bike->IsGrounded());
  const float rpm = bike->RPM();
  ASSERT_GT(rpm, 5.0f);
  ASSERT_LT(rpm, 50.0f);  // under a turn per frame: the angles below are not aliased

  // The physics wheel's spin, from its pose relative to the body.
  auto physicsSpin = [&] {
    sk::Vec3 p;
    sk::Quat q;
    physics->GetWorldPose(p, q);
    // Taking out the body's rotation leaves the wheel's own. This wheel is not steered, so that is
    // a pure turn about x.
    const sk::Quat spin = sk::VecMath::Inverse(car.Object->GetTransform().Rotation()) * q;
    // For a turn about x the quaternion holds the sine and cosine of half the angle: at 90 degrees
    // x and w are equal, atan2 gives 45 and doubling gives 90.
    return glm::degrees(2.0f * std::atan2(spin.x, spin.w));
  };
  const float visualStart = bike->CurrentRotateAngle;
  const float physicsStart = physicsSpin();
  scene.Seconds(1.0);
  EXPECT_NEAR(bike->RPM(), rpm, 1e-3f) << "spinning freely at a steady rate";
  // Adding 720 keeps the difference positive before the remainder is taken. From 350 to 20 degrees
  // the difference is -330, then 390, which leaves 30 degrees turned.
  const float turned = std::fmod(bike->CurrentRotateAngle - visualStart + 720.0f, 360.0f);
  const float physicsTurned = std::fmod(physicsSpin() - physicsStart + 720.0f, 360.0f);
  // One rpm is 360 / 60 = 6 degrees per second. Below 50 rpm the wheel turns less than 300 degrees
  // in the measured second, so the remainder is the whole turn.
  EXPECT_NEAR(turned, rpm * 6.0f, 0.5f) << "degrees in one second";
  EXPECT_NEAR(turned, physicsTurned, 0.5f);
  EXPECT_TRUE(sk::VecMath::Approximately(view->GetTransform().LocalRotation(),
                                         sk::VecMath::AngleAxis(bike->CurrentRotateAngle, sk::VecMath::Right)));
  EXPECT_GE(bike->CurrentRotateAngle, 0.0f);
  EXPECT_LT(bike->CurrentRotateAngle, 360.0f);

  // The offset shows in two places, the wheel object's position in the car (3.0 - 0.1 = 2.9) and
  // the view's position in the wheel object (-0.1).
  bike->MoveObject(sk::Vec3(0.0f, 0.0f, -0.1f));
  EXPECT_LT(glm::distance(object->GetTransform().LocalPosition(), sk::Vec3(0.0f, 0.25f, 2.9f)), 1e-6f);
  EXPECT_LT(glm::distance(view->GetTransform().LocalPosition(), sk::Vec3(0.0f, 0.0f, -0.1f)), 1e-6f);
}

}  // namespace
