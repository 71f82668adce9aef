// The scenery's small movers: the spinner, the shuttling body, the car that drives straight on,
// the object that faces a target, the celebration trigger and the quit key, each driven through
// the engine's own loop.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/input/Input.h"
#include "scenery/ExitDemo.h"
#include "scenery/LookAtComponent.h"
#include "scenery/MoveRB.h"
#include "scenery/Move_Car.h"
#include "scenery/Rotator.h"
#include "scenery/WinCrackerScript.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using sk::Vec3;
using sk::test::PhysicsScene;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A kinematic box with a MoveRB whose fields are set before its start, placed at the start point.
MoveRB* Shuttle(PhysicsScene& s, Vec3 start, Vec3 end, bool useMove, sk::Transform* parent = nullptr) {
  sk::GameObject* box = s.Box("Lift", Vec3(0.0f), Vec3(1.0f), 100.0f, parent);
  box->GetComponent<sk::Rigidbody>()->SetIsKinematic(true);
  box->GetComponent<sk::Rigidbody>()->SetUseGravity(false);
  auto* mover = box->AddComponent<MoveRB>();
  mover->StartPosition = start;
  mover->EndPosition = end;
  mover->UseRBMovePosition = useMove;
  box->GetTransform().SetPosition(parent ? parent->TransformPoint(start) : start);
  return mover;
}

// 4 m at 10 m/s in steps of 0.02 s: 0.2 m a step, so the end is reached after 20 steps and the
// start again after 40. Moved directly, the body spends its first step at the start point: the
// kinematic move to the start, asked for at start, lands in that step after the direct move.
TEST(MoveRB, ShuttlesBetweenItsWorldPointsAtItsSpeedEitherWayOfMoving) {
  struct Case {
    bool UseMove;
    int HeldSteps;
  };
  for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(c.UseMove);
    PhysicsScene s;
    MoveRB* mover = Shuttle(s, Vec3(2.0f, 1.0f, 0.0f), Vec3(2.0f, 1.0f, 4.0f), c.UseMove);
    sk::Rigidbody* body = mover->GetComponent<sk::Rigidbody>();
    s.Steps(c.HeldSteps);
    s.Steps(10);
    ExpectNear(body->Position(), Vec3(2.0f, 1.0f, 2.0f), 1e-4f);
    s.Steps(10);
    ExpectNear(body->Position(), Vec3(2.0f, 1.0f, 4.0f), 1e-4f);
    s.Steps(10);
    ExpectNear(body->Position(), Vec3(2.0f, 1.0f, 2.0f), 1e-4f);  // turned back at the end point
    s.Steps(10);
    ExpectNear(body->Position(), Vec3(2.0f, 1.0f, 0.0f), 1e-4f);
    s.Steps(5);
    ExpectNear(body->Position(), Vec3(2.0f, 1.0f, 1.0f), 1e-4f);  // and at the start point again
  }
}

// A parent at (10, 0, 0), turned a quarter about y and scaled by 2: the local end point
// (0, 0, 3) lies 6 m along the parent's forward, which is world +x.
TEST(MoveRB, PointsUnderAParentTakeItsFullPlacement) {
  PhysicsScene s;
  sk::GameObject* rail = sk::GameObject::Create("Rail");
  rail->GetTransform().SetPosition(Vec3(10.0f, 0.0f, 0.0f));
  rail->GetTransform().SetEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  rail->GetTransform().SetLocalScale(Vec3(2.0f));
  MoveRB* mover = Shuttle(s, Vec3(0.0f), Vec3(0.0f, 0.0f, 3.0f), true, &rail->GetTransform());
  s.Steps(1);
  ExpectNear(mover->GlobalStartPosition, Vec3(10.0f, 0.0f, 0.0f), 1e-4f);
  ExpectNear(mover->GlobalEndPosition, Vec3(16.0f, 0.0f, 0.0f), 1e-4f);
  s.Steps(29);  // 6 m at 0.2 m a step
  ExpectNear(mover->GetComponent<sk::Rigidbody>()->Position(), Vec3(16.0f, 0.0f, 0.0f), 1e-4f);
}

TEST(MoveRB, EqualPointsHoldTheBodyStill) {
  PhysicsScene s;
  MoveRB* mover = Shuttle(s, Vec3(3.0f, 2.0f, 1.0f), Vec3(3.0f, 2.0f, 1.0f), true);
  s.Steps(50);
  ExpectNear(mover->GetComponent<sk::Rigidbody>()->Position(), Vec3(3.0f, 2.0f, 1.0f), 1e-6f);
}

TEST(MoveRB, WithoutARigidbodyItSaysSoAndStandsAside) {
  PhysicsScene s;
  sk::LogCapture capture;
  sk::GameObject* bare = sk::GameObject::Create("Bare");
  auto* mover = bare->AddComponent<MoveRB>();
  mover->EndPosition = Vec3(0.0f, 0.0f, 5.0f);
  s.Steps(5);
  EXPECT_TRUE(capture.Contains("[Bare] MoveRB without Rigidbody"));
  EXPECT_FALSE(mover->Enabled());
  ExpectNear(bare->GetTransform().Position(), Vec3(0.0f), 0.0f);
}

// 90 °/s about y for one second turns forward (+z) onto +x, at any frame rate.
TEST(Rotator, TurnsAtItsRateWhateverTheFrameRate) {
  for (double fps : {24.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    sk::Engine engine;
    auto* spinner = sk::GameObject::Create("Stand")->AddComponent<Rotator>();
    spinner->directionRotation = Rotator::RotationDirection::animateRotationY;
    spinner->rotationSpeed = 90.0f;
    engine.RunFor(1.0, 1.0 / fps);
    ExpectNear(spinner->GetTransform().Forward(), Vec3(1.0f, 0.0f, 0.0f), 2e-3f);
  }
}

// Turned a quarter to the right, the car drives along world +x: 15 m in one second.
TEST(Move_Car, DrivesAlongItsOwnForwardAtFifteenMetresASecond) {
  sk::Engine engine;
  sk::GameObject* car = sk::GameObject::Create("Traffic");
  car->GetTransform().SetPosition(Vec3(0.0f, 0.5f, 0.0f));
  car->GetTransform().SetEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  car->AddComponent<Move_Car>();
  engine.RunFor(1.0, 1.0 / 50.0);
  ExpectNear(car->GetTransform().Position(), Vec3(15.0f, 0.5f, 0.0f), 1e-3f);
}

TEST(LookAtComponent, FacesItsTargetWithTheChosenWorldUp) {
  struct Case {
    Vec3 Target;
    LookAtComponent::Direction Up;
    Vec3 ExpectedForward, ExpectedUp;
  };
  using D = LookAtComponent::Direction;
  for (const Case& c : {Case{Vec3(10.0f, 0.0f, 0.0f), D::up, Vec3(1, 0, 0), Vec3(0, 1, 0)},
                        Case{Vec3(10.0f, 0.0f, 0.0f), D::down, Vec3(1, 0, 0), Vec3(0, -1, 0)},
                        Case{Vec3(0.0f, 10.0f, 0.0f), D::forward, Vec3(0, 1, 0), Vec3(0, 0, 1)},
                        Case{Vec3(0.0f, 10.0f, 0.0f), D::left, Vec3(0, 1, 0), Vec3(-1, 0, 0)}}) {
    SCOPED_TRACE(static_cast<int>(c.Up));
    sk::Engine engine;
    sk::GameObject* target = sk::GameObject::Create("Car");
    target->GetTransform().SetPosition(c.Target);
    auto* look = sk::GameObject::Create("Sign")->AddComponent<LookAtComponent>();
    look->LookAtTransform = &target->GetTransform();
    look->UpWorld = c.Up;
    engine.Frame(1.0 / 60.0);
    ExpectNear(look->GetTransform().Forward(), c.ExpectedForward, 1e-4f);
    ExpectNear(look->GetTransform().Up(), c.ExpectedUp, 1e-4f);
  }
}

TEST(LookAtComponent, WithoutATargetKeepsItsPose) {
  sk::Engine engine;
  auto* look = sk::GameObject::Create("Sign")->AddComponent<LookAtComponent>();
  look->GetTransform().SetEulerAngles(Vec3(0.0f, 30.0f, 0.0f));
  engine.Frame(1.0 / 60.0);
  EXPECT_NEAR(look->GetTransform().EulerAngles().y, 30.0f, 1e-3f);
}

// A ball thrown through the trigger twice; between the passes one firework was put out again.
TEST(WinCrackerScript, EveryEntrySwitchesOnEveryEffect) {
  PhysicsScene s;
  s.world.SetGravity(Vec3(0.0f));
  sk::GameObject* gate = s.Box("Gate", Vec3(0.0f), Vec3(4.0f, 4.0f, 1.0f));
  gate->GetComponent<sk::BoxCollider>()->SetIsTrigger(true);
  auto* cracker = gate->AddComponent<WinCrackerScript>();
  sk::GameObject* left = sk::GameObject::Create("FireworksL");
  sk::GameObject* right = sk::GameObject::Create("FireworksR");
  left->SetActive(false);
  cracker->WinCrackerParticle = {left, right};
  sk::GameObject* ball = s.Sphere("Ball", Vec3(0.0f, 0.0f, -5.0f), 0.3f, 1.0f);
  auto* body = ball->GetComponent<sk::Rigidbody>();
  body->SetVelocity(Vec3(0.0f, 0.0f, 10.0f));
  s.Seconds(0.4);
  EXPECT_FALSE(left->ActiveSelf()) << "nothing has entered yet";
  s.Seconds(0.2);
  EXPECT_TRUE(left->ActiveSelf());
  EXPECT_TRUE(right->ActiveSelf()) << "an effect already on stays on";
  left->SetActive(false);
  s.Seconds(0.6);  // out the far side
  body->SetVelocity(Vec3(0.0f, 0.0f, -10.0f));
  s.Seconds(0.8);
  EXPECT_TRUE(left->ActiveSelf()) << "the second entry fires again";
}

TEST(ExitDemo, AsksToQuitWhileEscapeIsHeld) {
  sk::Engine engine;
  auto& input = engine.AddModule<sk::Input>();
  sk::GameObject::Create("Demo")->AddComponent<ExitDemo>();
  engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(engine.QuitRequested());
  input.SetKeyHeld(sk::KeyCode::Escape, true);
  engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
