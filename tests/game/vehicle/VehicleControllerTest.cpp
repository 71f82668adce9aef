/*
 * Builds vehicles in a small engine instance and checks what VehicleController and SetCOMRB do to
 * them. Most tests take a car from VehicleScene, set its pose or velocity directly, advance
 * simulated time with Steps or Seconds, and then read the controller. The stepping matters because
 * speed, drift angle, ground contact and visibility are refreshed as the engine runs, whereas
 * ResetVehicle acts at once. The set-up tests use a plain sk::Engine instead, so that required
 * parts can be left out, and read the resulting messages through a LogCapture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "VehicleTestSupport.h"
#include "core/B.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/render/device/Window.h"
#include "vehicle/SetCOMRB.h"

namespace {

using vehicletest::TestCar;
using vehicletest::VehicleScene;

TEST(VehicleControllerTest, CreationFindsTheBodyPlacesTheCentreOfMassAndMeasuresTheBody) {
  VehicleScene scene;
  // The capture has to exist before the car does, because the controller logs set-up errors while
  // it is being created.
  sk::LogCapture capture;
  TestCar car = scene.Car(sk::Vec3(0.0f, 5.0f, 0.0f));
  EXPECT_EQ(car.Controller->RB(), car.Body);
  EXPECT_EQ(car.Body->CenterOfMass(), sk::Vec3(0.0f, -0.1f, 0.0f));
  ASSERT_EQ(car.Controller->BaseViews.size(), 1u);
  EXPECT_EQ(car.Controller->BaseViews[0].Get(), car.Object->GetComponent<sk::MeshRenderer>());
  EXPECT_FLOAT_EQ(car.Controller->Size(), 4.0f);
  EXPECT_TRUE(capture.Errors().empty());
}

// A car whose body mesh is joined by a roof mesh higher up and further back, so the merged box
// is off the body's origin.
TestCar CarWithRoof(const sk::Vec3& position, float yaw) {
  sk::GameObject* object = sk::GameObject::Create("Roofed");
  // The object stays inactive until everything is attached. On an active object the controller
  // runs its set-up inside AddComponent, before COM could be assigned and while it would still be
  // reported as missing.
  object->SetActive(false);
  object->GetTransform().SetPositionAndRotation(position, sk::VecMath::Euler(0.0f, yaw, 0.0f));
  object->AddComponent<sk::Rigidbody>();
  auto* body = object->AddComponent<sk::MeshFilter>();
  body->Source.Primitive = sk::PrimitiveType::Box;
  body->Source.Size = sk::Vec3(1.5f, 0.5f, 4.0f);
  object->AddComponent<sk::MeshRenderer>();
  sk::GameObject* roof = sk::GameObject::Create("Roof", &object->GetTransform());
  // Along z the roof spans −1 … 0 and along x −0.5 … 0.5, both inside the body's −2 … 2 and −0.75
  // … 0.75. Only the height of the merged box grows.
  roof->GetTransform().SetLocalPosition(sk::Vec3(0.0f, 0.5f, -0.5f));
  auto* roofMesh = roof->AddComponent<sk::MeshFilter>();
  roofMesh->Source.Primitive = sk::PrimitiveType::Box;
  roofMesh->Source.Size = sk::Vec3(1.0f, 0.5f, 1.0f);
  roof->AddComponent<sk::MeshRenderer>();
  sk::GameObject* com = sk::GameObject::Create("COM", &object->GetTransform());
  // Only Object and Controller are filled in here, so tests using this car must stay with those
  // two.
  TestCar roofed;
  roofed.Object = object;
  roofed.Controller = object->AddComponent<VehicleController>();
  roofed.Controller->COM = &com->GetTransform();
  object->SetActive(true);
  return roofed;
}

// Bounds are expected in the vehicle's own axes. A box aligned to the world would swap width and
// length at 90 degrees. At 37 degrees the 1.5 × 4 m footprint would grow to about 3.6 × 4.1 m, and
// the size would no longer be 4.
TEST(VehicleControllerTest, AVehicleTurnedAboutItsUpAxisMeasuresTheSameBoundsAndSize) {
  VehicleScene scene;
  TestCar straight = CarWithRoof(sk::Vec3(0.0f, 5.0f, 0.0f), 0.0f);
  TestCar turned = CarWithRoof(sk::Vec3(20.0f, 5.0f, 0.0f), 90.0f);
  TestCar skewed = CarWithRoof(sk::Vec3(40.0f, 5.0f, 0.0f), 37.0f);
  // Body y −0.25 … 0.25 and roof 0.25 … 0.75: 1 m high around y = 0.25; 4 m long, 1.5 m wide.
  const sk::Bounds& bounds = straight.Controller->Bounds();
  EXPECT_NEAR(bounds.Center.y, 0.25f, 1e-4f);
  EXPECT_NEAR(glm::distance(bounds.Size(), sk::Vec3(1.5f, 1.0f, 4.0f)), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(straight.Controller->Size(), 4.0f);
  for (const TestCar* other : {&turned, &skewed}) {
    EXPECT_LT(glm::distance(other->Controller->Bounds().Center, bounds.Center), 1e-4f);
    EXPECT_LT(glm::distance(other->Controller->Bounds().Size(), bounds.Size()), 1e-4f);
    EXPECT_NEAR(other->Controller->Size(), 4.0f, 1e-4f);
  }
  // The measurement leaves the vehicle as it stood.
  EXPECT_TRUE(
      sk::VecMath::Approximately(turned.Object->GetTransform().Rotation(), sk::VecMath::Euler(0.0f, 90.0f, 0.0f)));
}

TEST(VehicleControllerTest, SpeedDriftAngleAndDirectionFollowTheVelocity) {
  struct Case {
    float Yaw;          // heading, degrees
    sk::Vec3 Velocity;  // world, m/s
    float Angle;        // expected VelocityAngle
    int Direction;      // expected VehicleDirection
  };
  // About 86.2 degrees, just short of the 90 at which the direction flips, so the sliding cases
  // still count as forwards.
  const float slide = glm::degrees(std::atan2(15.0f, 1.0f));
  // The angle is the velocity's compass heading minus the car's, positive to the right: yaw 30
  // with velocity along −z gives 180 − 30 = 150. Direction is 0 below 1 m/s, otherwise 1 while the
  // angle is under 90 degrees either way and −1 from 90 on. Speed includes vertical motion, so the
  // car moving straight down reads 6 m/s although its drift is 0.
  const Case cases[] = {
      {0.0f, {0.0f, 0.0f, 0.9f}, 0.0f, 0},                                                // below 1 m/s: no direction
      {30.0f, {0.0f, 0.0f, -0.9f}, 150.0f, 0},                                            // whatever the heading
      {0.0f, {0.0f, 0.0f, 1.0f}, 0.0f, 1},      {0.0f, {0.0f, 0.0f, -1.0f}, 180.0f, -1},  // straight backwards at 1 m/s
      {0.0f, {5.0f, 0.0f, 0.0f}, 90.0f, -1},                                              // exactly 90 degrees of drift
      {0.0f, {15.0f, 0.0f, 1.0f}, slide, 1},                                              // sliding to its right
      {0.0f, {-15.0f, 0.0f, 1.0f}, -slide, 1},                                            // to its left
      {90.0f, {0.0f, 0.0f, 10.0f}, -90.0f, -1},  // facing +x, moving towards its left
      {0.0f, {0.0f, -6.0f, 0.0f}, 0.0f, 1},      // straight down: no drift
  };
  VehicleScene scene;
  std::vector<TestCar> cars;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Ten metres between neighbours is more than the cars' 4 m length, so no car touches another
    // and disturbs its velocity.
    cars.push_back(scene.Car(sk::Vec3(10.0f * i, 50.0f, 0.0f), sk::VecMath::Euler(0.0f, cases[i].Yaw, 0.0f)));
    cars.back().Body->SetUseGravity(false);
  }
  scene.Steps(1);
  for (size_t i = 0; i < std::size(cases); ++i) cars[i].Body->SetVelocity(cases[i].Velocity);
  scene.Steps(1);  // the physics step reads the velocity before the simulation moves anything
  for (size_t i = 0; i < std::size(cases); ++i) {
    const VehicleController& controller = *cars[i].Controller;
    EXPECT_NEAR(controller.CurrentSpeed(), glm::length(cases[i].Velocity), 1e-4f) << "case " << i;
    // 180 and −180 degrees are the same heading, and rounding may produce either sign, so only the
    // magnitude is compared.
    if (std::fabs(cases[i].Angle) == 180.0f)
      EXPECT_NEAR(std::fabs(controller.VelocityAngle()), 180.0f, 1e-3f) << "case " << i;
    else
      EXPECT_NEAR(controller.VelocityAngle(), cases[i].Angle, 1e-3f) << "case " << i;
    EXPECT_EQ(controller.VehicleDirection(), cases[i].Direction) << "case " << i;
  }
}

TEST(VehicleControllerTest, SpeedInHourUsesTheSettingsUnit) {
  VehicleScene scene;
  TestCar car = scene.Car(sk::Vec3(0.0f, 50.0f, 0.0f));
  car.Body->SetUseGravity(false);
  scene.Steps(1);
  car.Body->SetVelocity(sk::Vec3(0.0f, 0.0f, 10.0f));
  scene.Steps(1);
  ASSERT_NE(B::GameSettings(), nullptr);
  // The expected 36 is 10 m/s × 3.6 and holds for kilometres only, so the unit is pinned down
  // before the reading is checked.
  ASSERT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::KM);
  EXPECT_NEAR(car.Controller->SpeedInHour(), 36.0f, 1e-3f);
}

TEST(VehicleControllerTest, ResetOnItsRoofLeavesItUprightTwoMetresHigherFacingTheSameWayAtRest) {
  VehicleScene scene;
  scene.Ground("Floor", sk::Vec3(0.0f), sk::Vec2(100.0f, 100.0f), scene.Asphalt);
  // The roll of 180 degrees puts the car on its roof, while the yaw of 30 is the heading that must
  // survive the reset.
  TestCar car = scene.Car(sk::Vec3(0.0f, 1.0f, 0.0f), sk::VecMath::Euler(0.0f, 30.0f, 180.0f));
  int resets = 0;
  car.Controller->ResetVehicleAction.Add([&resets] { ++resets; });
  scene.Seconds(2.0);
  ASSERT_LT(car.Object->GetTransform().Up().y, -0.9f) << "lying on its roof";
  ASSERT_FALSE(car.Controller->VehicleIsGrounded());
  // A non-zero velocity is needed here; on a car already at rest, the zero velocity expected after
  // the reset would prove nothing.
  car.Body->SetVelocity(sk::Vec3(0.3f, 0.0f, 0.0f));  // still sliding a little
  const sk::Vec3 lying = car.Position();

  car.Controller->ResetVehicle();
  // The action has already fired, exactly once, when ResetVehicle returns; no step runs in
  // between.
  EXPECT_EQ(resets, 1);
  EXPECT_LT(glm::distance(car.Position(), lying + sk::Vec3(0.0f, 2.0f, 0.0f)), 1e-4f);
  EXPECT_TRUE(sk::VecMath::Approximately(car.Object->GetTransform().Rotation(), sk::VecMath::Euler(0.0f, 30.0f, 0.0f)));
  EXPECT_EQ(car.Body->Velocity(), sk::Vec3(0.0f));
  EXPECT_EQ(car.Body->AngularVelocity(), sk::Vec3(0.0f));

  // Falling 2 m takes about 0.64 s, which leaves more than a second for the suspension to settle.
  scene.Seconds(2.0);  // it drops onto its wheels and stays there
  EXPECT_TRUE(car.AllGrounded());
  EXPECT_GT(car.Object->GetTransform().Up().y, 0.99f);
  EXPECT_NEAR(car.Object->GetTransform().EulerAngles().y, 30.0f, 1.0f);
}

TEST(VehicleControllerTest, ResetKeepsTheCompassHeadingWhateverTheTilt) {
  // At a pitch of ±90 degrees the forward axis is vertical and has no horizontal part, yet the yaw
  // of 30 must still come out. At 170 degrees the nose has gone past vertical, so its horizontal
  // part points the opposite way and the heading is 30 − 180 = −150.
  const sk::Vec3 tilts[] = {{0.0f, 30.0f, 180.0f},
                            {-90.0f, 30.0f, 0.0f},
                            {90.0f, 30.0f, 0.0f},
                            {20.0f, 30.0f, -40.0f},
                            {170.0f, 30.0f, 10.0f}};
  VehicleScene scene;
  for (const sk::Vec3& euler : tilts) {
    TestCar car = scene.Car(sk::Vec3(0.0f, 20.0f, 0.0f), sk::VecMath::Euler(euler));
    car.Controller->ResetVehicle();
    const sk::Vec3 forward = car.Object->GetTransform().Forward();
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), euler.x == 170.0f ? -150.0f : 30.0f, 1e-2f)
        << euler.x << " " << euler.y << " " << euler.z;
    EXPECT_NEAR(car.Object->GetTransform().Up().y, 1.0f, 1e-5f);
    // Each case places its car at the same spot, so the previous one is removed before the next is
    // made.
    sk::GameObject::Destroy(car.Object);
  }
}

TEST(VehicleControllerTest, AVehicleWhoseWheelsAllLeftTheGroundIsNotGrounded) {
  VehicleScene scene;
  scene.Ground("Floor", sk::Vec3(0.0f), sk::Vec2(100.0f, 100.0f), scene.Asphalt);
  // Fully extended, the wheels reach 0.9 m below the body's centre, so from 0.7 m they start in
  // contact and the car only has to settle.
  TestCar car = scene.Car(sk::Vec3(0.0f, 0.7f, 0.0f));
  scene.Seconds(1.0);
  EXPECT_TRUE(car.Controller->VehicleIsGrounded());
  // Tipped onto two wheels of one side, it is still grounded.
  car.Object->GetTransform().SetPositionAndRotation(sk::Vec3(0.0f, 1.2f, 0.0f), sk::VecMath::Euler(0.0f, 0.0f, 35.0f));
  // Moving the transform does not refresh the wheels' contacts; the step lets them be found again
  // at the new pose.
  scene.Steps(1);
  EXPECT_TRUE(car.Controller->VehicleIsGrounded());
  EXPECT_FALSE(car.AllGrounded());
  car.Object->GetTransform().SetPositionAndRotation(sk::Vec3(0.0f, 10.0f, 0.0f), sk::VecMath::Identity);
  scene.Steps(1);
  EXPECT_FALSE(car.Controller->VehicleIsGrounded());
}

TEST(VehicleControllerTest, VisibilityIsWorkedOutAtMostEveryHalfSecond) {
  VehicleScene scene;
  // The null device lets the camera decide what is visible without a window or graphics hardware.
  scene.engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>());
  sk::GameObject* camera = sk::GameObject::Create("Camera");
  camera->GetTransform().SetPosition(sk::Vec3(0.0f, 3.0f, -15.0f));
  camera->GetTransform().LookAt(sk::Vec3(0.0f));
  camera->AddComponent<sk::Camera>();
  TestCar car = scene.Car(sk::Vec3(0.0f, 0.0f, 0.0f));
  // There is no ground here, so a free car would drop out of view by itself. Kinematic, it stays
  // put and only the camera's turn can change the answer.
  car.Body->SetIsKinematic(true);
  VehicleController& controller = *car.Controller;

  scene.Seconds(0.62);  // seen by the camera, and looked at again after the first half second
  ASSERT_TRUE(controller.VehicleIsVisible());
  const float checked = controller.LastCheckVisibleTime();
  EXPECT_GT(checked, 0.5f);

  camera->GetTransform().LookAt(sk::Vec3(0.0f, 3.0f, -100.0f));  // looks away
  while (sk::Engine::Clock().GameTime() < checked + 0.3f) scene.Steps(1);
  // The renderer already knows it is out of view, so the controller's true on the following line
  // can only be its stored answer.
  EXPECT_FALSE(car.Object->GetComponent<sk::MeshRenderer>()->IsVisible());
  EXPECT_TRUE(controller.VehicleIsVisible()) << "0.3 s later the cached answer stands";
  EXPECT_EQ(controller.LastCheckVisibleTime(), checked);
  while (sk::Engine::Clock().GameTime() <= checked + 0.5f) scene.Steps(1);
  // The loop ends as soon as the clock has passed the half second; one more step gives the
  // controller an update at which the check is due.
  scene.Steps(1);
  EXPECT_FALSE(controller.VehicleIsVisible());
  EXPECT_GT(controller.LastCheckVisibleTime(), checked + 0.5f);
}

TEST(VehicleControllerTest, CollisionsOfTheBodyReachTheCollisionEvents) {
  VehicleScene scene;
  sk::GameObject* floor = scene.Ground("Floor", sk::Vec3(0.0f), sk::Vec2(100.0f, 100.0f), scene.Asphalt);
  // Upside down, the car lands on its body rather than its wheels, which is the contact these
  // events report.
  TestCar car = scene.Car(sk::Vec3(0.0f, 1.0f, 0.0f), sk::VecMath::Euler(0.0f, 0.0f, 180.0f));
  int begins = 0, stays = 0;
  VehicleController* reported = nullptr;
  sk::GameObject* other = nullptr;
  car.Controller->CollisionAction.Add([&](VehicleController& vehicle, const sk::Collision& collision) {
    ++begins;
    reported = &vehicle;
    other = collision.OtherGameObject.Get();
  });
  car.Controller->CollisionStayAction.Add([&](VehicleController&, const sk::Collision&) { ++stays; });
  scene.Seconds(2.0);  // lands on its roof and lies there
  // One lasting contact must begin only once. Two seconds are 100 steps and a fall of 1 m takes
  // fewer than 25, so more than 10 stays is a loose lower bound.
  EXPECT_EQ(begins, 1);
  EXPECT_GT(stays, 10);
  EXPECT_EQ(reported, car.Controller);
  EXPECT_EQ(other, floor);
}

TEST(VehicleControllerTest, SetupProblemsAreReportedAndTheVehicleCarriesOn) {
  sk::Engine engine;
  engine.AddModule<sk::PhysicsWorld>();
  sk::LogCapture capture;
  sk::GameObject* bare = sk::GameObject::Create("Bare");
  // All three problems are logged during this call, so the messages can be checked before any
  // frame has run.
  auto* controller = bare->AddComponent<VehicleController>();
  EXPECT_TRUE(capture.Contains("[Bare] VehicleController without Rigidbody"));
  EXPECT_TRUE(capture.Contains("[Bare] VehicleController without COM"));
  EXPECT_TRUE(capture.Contains("[Bare] VehicleController without a MeshRenderer to measure"));
  EXPECT_EQ(controller->Size(), 0.0f);
  // Running frames with no body, COM or mesh shows that the updates cope with their absence and
  // leave the readings at zero or false.
  engine.RunFor(0.1);
  EXPECT_EQ(controller->CurrentSpeed(), 0.0f);
  EXPECT_FALSE(controller->VehicleIsGrounded());
  EXPECT_FALSE(controller->VehicleIsVisible());
  // Even without a Rigidbody the reset still lifts the object by 2 m, from the origin to y = 2.
  controller->ResetVehicle();
  EXPECT_EQ(bare->GetTransform().Position(), sk::Vec3(0.0f, 2.0f, 0.0f));
}

TEST(SetCOMRBTest, SetsTheBodysCentreOfMassBeforeTheFirstFrame) {
  sk::Engine engine;
  engine.AddModule<sk::PhysicsWorld>();
  sk::GameObject* prop = sk::GameObject::Create("Prop");
  prop->AddComponent<sk::BoxCollider>();
  auto* body = prop->AddComponent<sk::Rigidbody>();
  // ComPos is assigned after the component is added, which works because the value is applied
  // during the first frame. Until then the body keeps its automatic centre of mass.
  prop->AddComponent<SetCOMRB>()->ComPos = sk::Vec3(0.1f, -0.4f, 0.2f);
  EXPECT_TRUE(body->HasAutomaticCenterOfMass());
  engine.Frame(0.02);
  EXPECT_EQ(body->CenterOfMass(), sk::Vec3(0.1f, -0.4f, 0.2f));
}

TEST(SetCOMRBTest, WithoutABodyItReportsAndRemovesItself) {
  sk::Engine engine;
  sk::LogCapture capture;
  sk::GameObject* prop = sk::GameObject::Create("Prop");
  prop->AddComponent<SetCOMRB>();
  engine.Frame(0.02);
  // Comparing the whole list also proves that nothing else was logged as an error.
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"[Prop.SetCOMRB] Without Rigidbody"});
  // Only the component goes; the prop itself stays and can still be queried.
  EXPECT_EQ(prop->GetComponent<SetCOMRB>(), nullptr);
}

}  // namespace
