// Rigid bodies, colliders and the physics world's step: gravity, resting contact, compounds,
// layers, activation, kinematic moves and teleports.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletPrecision.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Terrain.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace sk {
namespace {

using test::PhysicsScene;

constexpr float G = 9.81f;

TEST(BulletPrecisionTest, LoadedLibraryMatchesTheProgramsScalar) {
  // The library's btRigidBody::setDamping takes the same scalar type as this program's headers.
  EXPECT_EQ(BulletPrecision::ProgramScalarBytes(), SKIDLINE_BULLET_DOUBLE ? 8 : 4);
  EXPECT_EQ(BulletPrecision::LibraryScalarBytes(), BulletPrecision::ProgramScalarBytes());
  EXPECT_TRUE(BulletPrecision::Matches());
}

TEST(RigidbodyTest, FallsWithVelocityGTimesT) {
  // Free fall: after n steps of dt the speed is g·n·dt and the drop g·dt²·n(n+1)/2 (the
  // semi-implicit Euler step of the solver), within float rounding.
  PhysicsScene s;
  GameObject* ball = s.Sphere("Ball", Vec3(0, 100, 0), 0.5f, 2.0f);
  s.Steps(50);
  Rigidbody* body = ball->GetComponent<Rigidbody>();
  const float t = 50 * 0.02f;
  EXPECT_NEAR(body->Velocity().y, -G * t, 1e-3f);
  EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-6f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 100.0f - G * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);
}

TEST(RigidbodyTest, UseGravityOffKeepsVelocity) {
  PhysicsScene s;
  GameObject* ball = s.Sphere("Ball", Vec3(0, 10, 0), 0.5f, 1.0f);
  Rigidbody* body = ball->GetComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetVelocity(Vec3(3, 0, 0));
  s.Seconds(1.0);
  EXPECT_NEAR(body->Velocity().x, 3.0f, 1e-5f);
  EXPECT_NEAR(ball->GetTransform().Position().x, 3.0f, 1e-3f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 10.0f, 1e-5f);
}

TEST(RigidbodyTest, BoxComesToRestOnStaticBox) {
  // A 1 m box dropped from 1 m stops on the floor: speed below 1 cm/s, its centre half a metre
  // above the floor's top (within the contact slop of a couple of centimetres).
  PhysicsScene s;
  s.Floor(0.0f);
  GameObject* box = s.Box("Crate", Vec3(0, 1.5f, 0), Vec3(1), 10.0f);
  s.Seconds(3.0);
  Rigidbody* body = box->GetComponent<Rigidbody>();
  EXPECT_LT(glm::length(body->Velocity()), 0.01f);
  EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(box->GetTransform().Position().x, 0.0f, 0.01f);
  EXPECT_LT(VecMath::Angle(box->GetTransform().Rotation(), VecMath::Identity), 1.0f);
}

TEST(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
  // Over one 0.02 s step without gravity on a 4 kg body: a force of 10 N adds 0.05 m/s,
  // an acceleration of 10 m/s² adds 0.2 m/s, an impulse of 10 N·s adds 2.5 m/s, a velocity
  // change of 10 m/s adds 10 m/s.
  struct Case {
    ForceMode Mode;
    float Expected;
  };
  for (const Case& c : {Case{ForceMode::Force, 0.05f}, Case{ForceMode::Acceleration, 0.2f},
                        Case{ForceMode::Impulse, 2.5f}, Case{ForceMode::VelocityChange, 10.0f}}) {
    PhysicsScene s;
    GameObject* o = s.Sphere("Ball", Vec3(0, 10, 0), 0.5f, 4.0f);
    Rigidbody* body = o->GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    s.Steps(1);
    body->AddForce(Vec3(10, 0, 0), c.Mode);
    s.Steps(1);
    EXPECT_NEAR(body->Velocity().x, c.Expected, 1e-4f) << static_cast<int>(c.Mode);
  }
}

TEST(RigidbodyTest, ForceAtPositionSpinsAndPointVelocityFollows) {
  // An off-centre impulse J at lever arm r on a sphere: Δv = J/m, Δω = J·r/I with
  // I = 2/5·m·R², and the point velocity is v + ω × r.
  PhysicsScene s;
  GameObject* o = s.Sphere("Ball", Vec3(0, 10, 0), 0.5f, 2.0f);
  Rigidbody* body = o->GetComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetAngularDrag(0.0f);
  s.Steps(1);
  body->AddForceAtPosition(Vec3(1, 0, 0), Vec3(0, 10.5f, 0), ForceMode::Impulse);
  const float inertia = 0.4f * 2.0f * 0.25f;
  EXPECT_NEAR(body->Velocity().x, 0.5f, 1e-5f);
  EXPECT_NEAR(body->AngularVelocity().z, -0.5f / inertia, 1e-4f);
  const Vec3 top = body->GetPointVelocity(Vec3(0, 10.5f, 0));
  EXPECT_NEAR(top.x, 0.5f + 0.5f * 0.5f / inertia, 1e-4f);
}

TEST(RigidbodyTest, DragDecaysSpeedExponentially) {
  // Drag 1 per second: v(t) = v0·exp(−t).
  PhysicsScene s;
  GameObject* o = s.Sphere("Ball", Vec3(0, 10, 0), 0.5f, 1.0f);
  Rigidbody* body = o->GetComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetDrag(1.0f);
  body->SetVelocity(Vec3(10, 0, 0));
  s.Seconds(1.0);
  EXPECT_NEAR(body->Velocity().x, 10.0f * std::exp(-1.0f), 0.05f);
}

TEST(RigidbodyTest, CompoundOfChildCollidersPlacesCentreOfMassAndTakesHits) {
  // A 1 m³ box at the body's origin and an 8 m³ box 3 m along x on a child: the centre of mass
  // lies at the volume-weighted mean, x = 8·3/9; a ray onto the child reports the child's
  // collider and the parent's body.
  PhysicsScene s;
  GameObject* root = s.Box("Cart", Vec3(0, 10, 0), Vec3(1), 9.0f);
  GameObject* child = s.Box("Load", Vec3(3, 10, 0), Vec3(2), 0.0f, &root->GetTransform());
  Rigidbody* body = root->GetComponent<Rigidbody>();
  EXPECT_NEAR(body->CenterOfMass().x, 8.0f * 3.0f / 9.0f, 1e-4f);
  EXPECT_NEAR(body->WorldCenterOfMass().y, 10.0f, 1e-4f);
  EXPECT_EQ(child->GetComponent<Collider>()->AttachedRigidbody(), body);

  RaycastHit hit;
  ASSERT_TRUE(s.world.Raycast(Vec3(3, 20, 0), Vec3(0, -1, 0), 50.0f, PhysicsWorld::AllLayers, hit));
  EXPECT_EQ(hit.HitCollider.Get(), child->GetComponent<Collider>());
  EXPECT_EQ(hit.HitRigidbody.Get(), body);
  EXPECT_NEAR(hit.Distance, 9.0f, 1e-3f);

  // The child rides with the body.
  s.Seconds(0.5);
  EXPECT_NEAR(child->GetTransform().Position().y, root->GetTransform().Position().y, 1e-4f);
  EXPECT_LT(root->GetTransform().Position().y, 9.0f);

  // Removing the child collider moves the centre of mass back to the root box.
  GameObject::DestroyImmediate(child->GetComponent<Collider>());
  EXPECT_NEAR(body->CenterOfMass().x, 0.0f, 1e-4f);
}

TEST(RigidbodyTest, InertiaOfABoxAndASetCentreOfMass) {
  // A solid 2×1×4 m box of 1200 kg: I = m/12·(b² + c²) about each axis. Moving the centre of
  // mass 0.5 m down adds m·d² about x and z (parallel axes).
  PhysicsScene s;
  GameObject* o = s.Box("Body", Vec3(0, 10, 0), Vec3(2, 1, 4), 1200.0f);
  Rigidbody* body = o->GetComponent<Rigidbody>();
  const Vec3 inertia = body->InertiaTensor();
  EXPECT_NEAR(inertia.x, 100.0f * (1 + 16), 1.0f);
  EXPECT_NEAR(inertia.y, 100.0f * (4 + 16), 1.0f);
  EXPECT_NEAR(inertia.z, 100.0f * (4 + 1), 1.0f);
  body->SetCenterOfMass(Vec3(0, -0.5f, 0));
  EXPECT_EQ(body->CenterOfMass(), Vec3(0, -0.5f, 0));
  EXPECT_NEAR(body->InertiaTensor().x, 1700.0f + 300.0f, 1.0f);
  EXPECT_NEAR(body->InertiaTensor().y, 2000.0f, 1.0f);
  EXPECT_NEAR(body->WorldCenterOfMass().y, 9.5f, 1e-4f);
  // The object itself does not move when its centre of mass does.
  EXPECT_NEAR(body->Position().y, 10.0f, 1e-5f);
  body->ResetCenterOfMass();
  EXPECT_TRUE(body->HasAutomaticCenterOfMass());
  EXPECT_NEAR(body->CenterOfMass().y, 0.0f, 1e-5f);
}

TEST(RigidbodyTest, InactiveObjectLeavesTheWorldAndReturnsWhereItIsMoved) {
  PhysicsScene s;
  s.Floor(0.0f);
  GameObject* box = s.Box("Crate", Vec3(0, 5, 0), Vec3(1), 5.0f);
  Rigidbody* body = box->GetComponent<Rigidbody>();
  s.Steps(5);
  RaycastHit hit;
  ASSERT_TRUE(s.world.Raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), 40, PhysicsWorld::AllLayers, hit));
  EXPECT_EQ(hit.HitCollider->Name(), "Crate");

  box->SetActive(false);
  EXPECT_FALSE(body->InWorld());
  ASSERT_TRUE(s.world.Raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), 40, PhysicsWorld::AllLayers, hit));
  EXPECT_EQ(hit.HitCollider->Name(), "Floor");
  // While inactive it neither falls nor gets its transform written.
  const float heldAt = box->GetTransform().Position().y;
  s.Steps(10);
  EXPECT_EQ(box->GetTransform().Position().y, heldAt);

  box->GetTransform().SetPosition(Vec3(20, 8, 0));
  box->SetActive(true);
  s.Steps(1);
  EXPECT_TRUE(body->InWorld());
  // Back at the new place, starting at rest: one step of free fall from there.
  EXPECT_NEAR(box->GetTransform().Position().x, 20.0f, 1e-4f);
  EXPECT_NEAR(box->GetTransform().Position().y, 8.0f - G * 0.02f * 0.02f, 1e-3f);
  EXPECT_NEAR(body->Velocity().y, -G * 0.02f, 1e-4f);
  ASSERT_TRUE(s.world.Raycast(Vec3(20, 20, 0), Vec3(0, -1, 0), 40, PhysicsWorld::AllLayers, hit));
  EXPECT_EQ(hit.HitCollider->Name(), "Crate");
}

TEST(RigidbodyTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
  PhysicsScene s;
  GameObject* ball = s.Sphere("Ball", Vec3(0, 50, 0), 0.5f, 1.0f);
  s.Steps(10);
  Rigidbody* body = ball->GetComponent<Rigidbody>();
  const float speed = body->Velocity().y;
  ball->GetTransform().SetPosition(Vec3(7, 30, 0));
  s.Steps(1);
  EXPECT_NEAR(ball->GetTransform().Position().x, 7.0f, 1e-4f);
  EXPECT_NEAR(body->Velocity().y, speed - G * 0.02f, 1e-4f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 30.0f + body->Velocity().y * 0.02f, 1e-3f);
}

TEST(RigidbodyTest, KinematicMoveCarriesARestingBox) {
  // A kinematic platform moved 1 m/s with MovePosition has that velocity, and a box resting on
  // it travels along by friction.
  PhysicsScene s;
  GameObject* platform = s.Box("Platform", Vec3(0, 0, 0), Vec3(10, 1, 10), 100.0f);
  Rigidbody* pb = platform->GetComponent<Rigidbody>();
  pb->SetIsKinematic(true);
  GameObject* box = s.Box("Crate", Vec3(0, 1.0f, 0), Vec3(1), 1.0f);
  s.Seconds(1.0);
  for (int i = 1; i <= 100; ++i) {
    pb->MovePosition(Vec3(0.02f * i, 0, 0));
    s.Steps(1);
  }
  EXPECT_NEAR(platform->GetTransform().Position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(pb->Velocity().x, 1.0f, 1e-3f);
  EXPECT_NEAR(box->GetTransform().Position().x, 2.0f, 0.1f);
  EXPECT_NEAR(box->GetComponent<Rigidbody>()->Velocity().x, 1.0f, 0.05f);
}

TEST(RigidbodyTest, SleepAndWakeUp) {
  PhysicsScene s;
  s.Floor(0.0f);
  GameObject* box = s.Box("Crate", Vec3(0, 0.5f, 0), Vec3(1), 1.0f);
  Rigidbody* body = box->GetComponent<Rigidbody>();
  s.Seconds(3.0);
  EXPECT_TRUE(body->IsSleeping());
  body->WakeUp();
  EXPECT_FALSE(body->IsSleeping());
  body->AddForce(Vec3(0, 100, 0), ForceMode::VelocityChange);
  s.Steps(1);
  EXPECT_GT(box->GetTransform().Position().y, 1.0f);
}

TEST(RigidbodyTest, FreezeConstraintsHoldAxes) {
  PhysicsScene s;
  GameObject* o = s.Sphere("Ball", Vec3(0, 10, 0), 0.5f, 1.0f);
  Rigidbody* body = o->GetComponent<Rigidbody>();
  body->SetConstraints(FreezePositionY | FreezeRotation);
  body->SetVelocity(Vec3(1, 0, 0));
  body->AddTorque(Vec3(0, 0, 5), ForceMode::Impulse);
  s.Seconds(1.0);
  EXPECT_NEAR(o->GetTransform().Position().y, 10.0f, 1e-5f);
  EXPECT_NEAR(o->GetTransform().Position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(glm::length(body->AngularVelocity()), 0.0f, 1e-6f);
}

TEST(ColliderTest, LayerMatrixLetsADisabledPairPassThrough) {
  // With layers 8 and 9 set not to collide, a box on 8 falls through a floor on 9 while a box on
  // layer 0 still lands on it.
  PhysicsScene s;
  s.world.SetLayerCollision(8, 9, false);
  EXPECT_FALSE(s.world.GetLayerCollision(8, 9));
  EXPECT_FALSE(s.world.GetLayerCollision(9, 8));
  EXPECT_TRUE(s.world.GetLayerCollision(8, 8));
  GameObject* floor = s.Floor(0.0f);
  floor->SetLayer(9);
  GameObject* ghost = s.Box("Ghost", Vec3(0, 1, 0), Vec3(1), 1.0f);
  ghost->SetLayer(8);
  GameObject* solid = s.Box("Solid", Vec3(5, 1, 0), Vec3(1), 1.0f);
  s.Seconds(2.0);
  EXPECT_LT(ghost->GetTransform().Position().y, -5.0f);
  EXPECT_NEAR(solid->GetTransform().Position().y, 0.5f, 0.03f);

  // Switching the pair back on applies to objects already in the world.
  s.world.SetLayerCollision(8, 9, true);
  ghost->GetTransform().SetPosition(Vec3(0, 1, 0));
  ghost->GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
  s.Seconds(2.0);
  EXPECT_NEAR(ghost->GetTransform().Position().y, 0.5f, 0.03f);
}

TEST(ColliderTest, ChangingAnObjectsLayerIsPickedUp) {
  PhysicsScene s;
  s.world.SetLayerCollision(3, 0, false);
  s.Floor(0.0f);
  GameObject* box = s.Box("Crate", Vec3(0, 0.6f, 0), Vec3(1), 1.0f);
  s.Seconds(1.0);
  EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.03f);
  box->SetLayer(3);
  s.Seconds(1.0);
  EXPECT_LT(box->GetTransform().Position().y, -1.0f);
}

TEST(RaycastTest, ReturnsTheClosestHitOnTheMaskedLayers) {
  // Boxes 1 m deep centred at z = 5, 10 and 15 on layers 0, 1 and 2, and a trigger at z = 2.
  PhysicsScene s;
  for (int i = 0; i < 3; ++i) s.Box("Wall" + std::to_string(i), Vec3(0, 0, 5.0f * (i + 1)), Vec3(4, 4, 1))->SetLayer(i);
  GameObject* trigger = s.Box("Gate", Vec3(0, 0, 2), Vec3(4, 4, 1));
  trigger->GetComponent<Collider>()->SetIsTrigger(true);

  struct Case {
    uint32_t Mask;
    bool Triggers;
    const char* Expected;
    float Distance;
  };
  const Case cases[] = {
      {PhysicsWorld::AllLayers, false, "Wall0", 4.5f},
      {~1u, false, "Wall1", 9.5f},
      {1u << 2, false, "Wall2", 14.5f},
      {PhysicsWorld::AllLayers, true, "Gate", 1.5f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(Vec3(0, 0, 0), Vec3(0, 0, 2), 100, c.Mask, hit, c.Triggers)) << c.Expected;
    EXPECT_EQ(hit.HitCollider->Name(), c.Expected);
    EXPECT_NEAR(hit.Distance, c.Distance, 1e-3f) << c.Expected;
    EXPECT_NEAR(hit.Point.z, c.Distance, 1e-3f);
    EXPECT_NEAR(hit.Normal.z, -1.0f, 1e-4f);
    EXPECT_FALSE(hit.HitRigidbody);
    EXPECT_EQ(hit.HitTransform(), &hit.HitCollider->GetTransform());
  }
  RaycastHit hit;
  EXPECT_FALSE(s.world.Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), 4.0f, PhysicsWorld::AllLayers, hit));
  EXPECT_FALSE(s.world.Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), 100.0f, 1u << 7, hit));
  EXPECT_FALSE(s.world.Raycast(Vec3(0, 0, 0), Vec3(0, 0, 0), 100.0f, PhysicsWorld::AllLayers, hit));
}

TEST(RaycastTest, SphereCastAndOverlapSphere) {
  PhysicsScene s;
  s.Floor(0.0f);
  GameObject* ball = s.Sphere("Ball", Vec3(3, 1, 0), 1.0f);
  RaycastHit hit;
  // A 0.5 m sphere swept down from 10 m touches the floor when its centre is 0.5 m above it.
  ASSERT_TRUE(s.world.SphereCast(Vec3(-3, 10, 0), 0.5f, Vec3(0, -1, 0), 20, PhysicsWorld::AllLayers, hit));
  EXPECT_EQ(hit.HitCollider->Name(), "Floor");
  EXPECT_NEAR(hit.Distance, 9.5f, 0.02f);
  EXPECT_NEAR(hit.Point.y, 0.0f, 0.02f);
  // Swept sideways at 1 m height it meets the ball first.
  ASSERT_TRUE(s.world.SphereCast(Vec3(-3, 1, 0), 0.5f, Vec3(1, 0, 0), 20, PhysicsWorld::AllLayers, hit));
  EXPECT_EQ(hit.HitCollider->Name(), "Ball");
  EXPECT_NEAR(hit.Distance, 4.5f, 0.02f);

  std::vector<Collider*> near = s.world.OverlapSphere(Vec3(3, 1, 0), 1.5f, PhysicsWorld::AllLayers);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[0]->Name(), "Floor");
  EXPECT_EQ(near[1], ball->GetComponent<Collider>());
  EXPECT_EQ(s.world.OverlapSphere(Vec3(3, 1, 0), 1.5f, 1u << 4).size(), 0u);
}

TEST(ColliderTest, ShapesCollideAtTheirSizes) {
  // Each shape dropped on the floor rests with its lowest point on it: a capsule lying along x
  // rests at its radius, a standing one at half its height; a sphere at its radius; a convex
  // mesh (a unit cube) at 0.5.
  PhysicsScene s;
  s.Floor(0.0f);
  GameObject* lying = GameObject::Create("Lying");
  lying->GetTransform().SetPosition(Vec3(0, 2, 0));
  auto* capsule = lying->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.3f);
  capsule->SetHeight(2.0f);
  capsule->SetDirection(CapsuleDirection::X);
  lying->AddComponent<Rigidbody>();
  GameObject* standing = GameObject::Create("Standing");
  standing->GetTransform().SetPosition(Vec3(5, 2, 0));
  auto* upright = standing->AddComponent<CapsuleCollider>();
  upright->SetRadius(0.4f);
  upright->SetHeight(1.5f);
  standing->AddComponent<Rigidbody>()->SetConstraints(FreezeRotation);
  GameObject* ball = s.Sphere("Ball", Vec3(10, 2, 0), 0.25f, 1.0f);
  GameObject* cube = GameObject::Create("Cube");
  cube->GetTransform().SetPosition(Vec3(15, 2, 0));
  auto* mesh = cube->AddComponent<MeshCollider>();
  std::vector<Vec3> corners;
  for (int i = 0; i < 8; ++i) corners.push_back(Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
  ASSERT_TRUE(mesh->SetMesh(corners, {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                      2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7}));
  mesh->SetConvex(true);
  cube->AddComponent<Rigidbody>();
  s.Seconds(3.0);
  EXPECT_NEAR(lying->GetTransform().Position().y, 0.3f, 0.02f);
  EXPECT_NEAR(standing->GetTransform().Position().y, 0.75f, 0.02f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.25f, 0.02f);
  EXPECT_NEAR(cube->GetTransform().Position().y, 0.5f, 0.03f);
}

TEST(ColliderTest, ScaleSizesTheShape) {
  PhysicsScene s;
  s.Floor(0.0f);
  GameObject* box = s.Box("Crate", Vec3(0, 3, 0), Vec3(1), 1.0f);
  box->GetTransform().SetLocalScale(Vec3(1, 2, 1));
  s.Seconds(3.0);
  EXPECT_NEAR(box->GetTransform().Position().y, 1.0f, 0.03f);
  const Aabb bounds = box->GetComponent<Collider>()->Bounds();
  EXPECT_NEAR(bounds.Size().y, 2.0f, 0.02f);
  EXPECT_NEAR(bounds.Min.y, 0.0f, 0.03f);
}

TEST(ColliderTest, StaticTriangleMeshCatchesABall) {
  // A 20 m square of two triangles at y = 1: a ray hits it at the right height and a ball
  // rests on it at its radius.
  PhysicsScene s;
  GameObject* ground = GameObject::Create("Ground");
  ground->GetTransform().SetPosition(Vec3(0, 1, 0));
  auto* mesh = ground->AddComponent<MeshCollider>();
  ASSERT_TRUE(
      mesh->SetMesh({Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(-10, 0, 10), Vec3(10, 0, 10)}, {0, 2, 1, 1, 2, 3}));
  {
    LogCapture capture;
    EXPECT_FALSE(mesh->SetMesh({Vec3(0)}, {0, 1, 2}));  // index out of range: refused, old mesh kept
    EXPECT_TRUE(capture.Contains("[Ground] MeshCollider: index 1 is past the 1 vertices"));
  }
  EXPECT_EQ(mesh->Vertices().size(), 4u);
  RaycastHit hit;
  ASSERT_TRUE(s.world.Raycast(Vec3(3, 5, 3), Vec3(0, -1, 0), 10, PhysicsWorld::AllLayers, hit));
  EXPECT_NEAR(hit.Point.y, 1.0f, 1e-4f);
  EXPECT_EQ(hit.HitCollider.Get(), mesh);
  GameObject* ball = s.Sphere("Ball", Vec3(2, 3, 2), 0.5f, 1.0f);
  s.Seconds(3.0);
  EXPECT_NEAR(ball->GetTransform().Position().y, 1.5f, 0.02f);
}

TEST(ColliderTest, AStaticConvexWedgeGivenByItsPointsIsSolidForRaysAndBodies) {
  // A ramp as scenes describe it: the six corners of a wedge 8 m wide, 9 m long, rising 2.5 m
  // towards +z, convex, with no triangles, its low edge on the ground. The slope rises 2.5 / 9
  // per metre, so a ray straight down 3 m past the middle meets it at 1.25 + 3 · 2.5 / 9; rays
  // past its side and beyond its tall end miss.
  PhysicsScene s;
  GameObject* ramp = GameObject::Create("Ramp");
  ramp->GetTransform().SetPosition(Vec3(0, 1.25f, 0));
  auto* mesh = ramp->AddComponent<MeshCollider>();
  ASSERT_TRUE(mesh->SetMesh({Vec3(-4, -1.25f, -4.5f), Vec3(4, -1.25f, -4.5f), Vec3(-4, -1.25f, 4.5f),
                             Vec3(4, -1.25f, 4.5f), Vec3(-4, 1.25f, 4.5f), Vec3(4, 1.25f, 4.5f)},
                            {}));
  mesh->SetConvex(true);
  struct Ray {
    Vec3 From;
    bool Hits;
    float Height;
  };
  const Ray rays[] = {{Vec3(0, 10, 3), true, 1.25f + 3.0f * 2.5f / 9.0f},
                      {Vec3(3.5f, 10, -4.0f), true, 0.5f * 2.5f / 9.0f},
                      {Vec3(-2, 10, 0), true, 1.25f},
                      {Vec3(4.5f, 10, 0), false, 0.0f},
                      {Vec3(0, 10, 5.0f), false, 0.0f}};
  for (const Ray& ray : rays) {
    RaycastHit hit;
    const bool hits = s.world.Raycast(ray.From, Vec3(0, -1, 0), 20, PhysicsWorld::AllLayers, hit);
    EXPECT_EQ(hits, ray.Hits) << ray.From.x << ", " << ray.From.z;
    if (hits && ray.Hits) {
      EXPECT_NEAR(hit.Point.y, ray.Height, 1e-3f) << ray.From.x << ", " << ray.From.z;
      EXPECT_EQ(hit.HitCollider.Get(), mesh);
    }
  }
  // A crate dropped onto the slope lands on it: it sits (or slides) on the surface, its centre
  // about half its size above the slope (0.52 m straight up when it lies flat on it), not on the
  // ground below.
  s.Floor(0.0f);
  GameObject* crate = s.Box("Crate", Vec3(0, 4, -1), Vec3(1), 1.0f);
  s.Seconds(1.0);
  const Vec3 at = crate->GetTransform().Position();
  ASSERT_GT(at.z, -4.0f);
  const float slope = (at.z + 4.5f) * 2.5f / 9.0f;
  EXPECT_GT(at.y, slope + 0.4f);
  EXPECT_LT(at.y, slope + 0.8f);
}

TEST(TerrainColliderTest, HeightFieldMatchesTheTerrainsSampledHeights) {
  // A 64 m × 64 m terrain with a 17 × 17 grid of bumpy heights: rays straight down meet the
  // collider where Terrain::SampleHeight says the surface is.
  PhysicsScene s;
  GameObject* land = GameObject::Create("Land");
  land->GetTransform().SetPosition(Vec3(-10, 2, -20));
  auto* terrain = land->AddComponent<Terrain>();
  terrain->Size = Vec3(64, 10, 64);
  terrain->HeightmapResolution = 17;
  terrain->Allocate();
  for (int z = 0; z < 17; ++z)
    for (int x = 0; x < 17; ++x) terrain->SetHeightSample(x, z, 0.5f + 0.4f * std::sin(x * 0.9f) * std::cos(z * 0.7f));
  land->AddComponent<TerrainCollider>();
  for (int i = 0; i < 40; ++i) {
    const Vec3 p(-10 + 1.3f + 1.55f * i, 50, -20 + 62.0f - 1.5f * i);
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(p, Vec3(0, -1, 0), 100, PhysicsWorld::AllLayers, hit)) << i;
    EXPECT_NEAR(hit.Point.y, 2.0f + terrain->SampleHeight(p), 2e-3f) << i;
  }
  // Editing the heights rebuilds the collider.
  for (int z = 0; z < 17; ++z)
    for (int x = 0; x < 17; ++x) terrain->SetHeightSample(x, z, 0.1f);
  s.Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(s.world.Raycast(Vec3(10, 50, 0), Vec3(0, -1, 0), 100, PhysicsWorld::AllLayers, hit));
  EXPECT_NEAR(hit.Point.y, 3.0f, 1e-3f);
}

}  // namespace
}  // namespace sk
