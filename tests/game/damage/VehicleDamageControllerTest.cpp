// How collisions become damage: which blows count, how far they reach, what they dent, which
// parts lose health (only the largest hit per collision), wheels pushed in, panels loosened.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "damage/DetachableObject.h"
#include "damage/VehicleDamageController.h"
#include "engine/core/AnimationCurve.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/DamageableObject.h"
#include "vehicle/MoveableDO.h"

namespace {

// A 2 × 1 × 4 m box body centred on its origin (so its centre point is the origin), nose at
// +z, a damage controller with the straight distance curve w = 1 − d²/R² and no noise, and a
// part 1 m behind the nose. Blows at the nose (0, 0, 2) aimed straight back have k = 0.6.
class DamageRig : public ::testing::Test {
 protected:
  DamageRig() {
    Car = sk::GameObject::Create("Car");
    Car->SetActive(false);
    auto* body = Car->AddComponent<sk::Rigidbody>();
    body->SetMass(1000.0f);
    body->SetIsKinematic(true);  // held still: the blows are given, not driven into
    Controller = Car->AddComponent<VehicleDamageController>();
    Controller->DamageDistanceCurve = sk::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    Controller->UseNoise = false;
    Shell = MeshObject("Shell", Car, sk::Mesh::Box(sk::Vec3(2.0f, 1.0f, 4.0f), 4));
    Part = sk::GameObject::Create("Part", &Car->GetTransform())->AddComponent<DamageableObject>();
    Part->GetTransform().SetLocalPosition(sk::Vec3(0.0f, 0.0f, 1.0f));
  }

  sk::MeshFilter* MeshObject(const char* name, sk::GameObject* parent, sk::Mesh mesh) {
    auto* filter = sk::GameObject::Create(name, &parent->GetTransform())->AddComponent<sk::MeshFilter>();
    filter->SetSharedMesh(std::make_shared<sk::Mesh>(std::move(mesh)));
    return filter;
  }

  // Starts the car and lets more than MinTimeBetweenCollisions of game time pass.
  void Go() {
    Car->SetActive(true);
    engine.RunFor(0.5);
  }

  static sk::Vec3 NoseVertex(const sk::Mesh& mesh) {
    sk::Vec3 best(0.0f);
    for (const sk::Vec3& v : mesh.Vertices())
      if (std::abs(v.x) < 1e-4f && std::abs(v.y) < 1e-4f && v.z > best.z) best = v;
    return best;
  }

  static sk::Collision Report(std::vector<sk::Vec3> points, sk::Vec3 normal, sk::Vec3 relativeVelocity) {
    sk::Collision c;
    for (const sk::Vec3& p : points) c.Contacts.push_back(sk::ContactPoint{p, normal, 0.0f, {}, {}});
    c.RelativeVelocity = relativeVelocity;
    return c;
  }

  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::GameObject* Car = nullptr;
  VehicleDamageController* Controller = nullptr;
  sk::MeshFilter* Shell = nullptr;
  DamageableObject* Part = nullptr;
};

TEST_F(DamageRig, AHeadOnBlowAtFiftyDentsTheNoseNineCentimetresAndHurtsThePartByDistance) {
  Go();
  // D = 50, R = 3 × 50 / 50 = 3 m, s = 0.6 × 0.01; the nose vertex (w = 1) moves by
  // 50 × 0.006 × 0.3 = 0.09 m. The part, 1 m away: w = 1 − 1/9, damage 50 × w × 0.6 = 26.67.
  Controller->SetDamage(DamageData{{0, 0, 2}, {0, 0, -50}, {0, 0, -1}, 1.0f});
  Controller->FinalizeDamage();
  EXPECT_NEAR(NoseVertex(*Shell->SharedMesh()).z, 2.0f - 0.09f, 1e-4f);
  EXPECT_NEAR(Part->Health, 100.0f - 50.0f * (1.0f - 1.0f / 9.0f) * 0.6f, 1e-3f);
  EXPECT_LT(Shell->SharedMesh()->GetBounds().Max().z, 2.0f);  // bounds follow the dent
}

TEST_F(DamageRig, GlancingAndRecedingBlowsDoLittleOrNothing) {
  struct Case {
    const char* Name;
    sk::Vec3 Force, Normal;
    float K;  // expected facing factor
  };
  const Case cases[] = {
      {"head-on", {0, 0, -20}, {0, 0, -1}, 0.6f},
      {"along the surface", {0, 0, -20}, {1, 0, 0}, 0.0f},
      {"pointing away from the centre", {0, 0, 20}, {0, 0, 1}, 0.0f},
      {"at 60 degrees to the normal", {0, 0, -20}, {0, std::sqrt(0.75f), -0.5f}, 0.3f},
  };
  Go();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const float before = Part->Health;
    int published = 0;
    const sk::EventToken token = Controller->OnDamageAction.Add([&](const DamageData&) { ++published; });
    Controller->SetDamage(DamageData{{0, 0, 2}, c.Force, c.Normal, 1.0f});
    Controller->FinalizeDamage();
    Controller->OnDamageAction.Remove(token);
    // R = 1.2 m; the part is 1 m away: w = 1 − 1/1.44.
    const float expected = c.K > 0.02f ? 20.0f * (1.0f - 1.0f / 1.44f) * c.K : 0.0f;
    EXPECT_NEAR(before - Part->Health, expected, 1e-3f);
    EXPECT_EQ(published, c.K > 0.02f ? 1 : 0);
  }
}

TEST_F(DamageRig, TheRadiusGrowsWithTheImpactAndIsCappedWithIt) {
  Go();
  // m = 10: R = 0.6 m, the part 1 m away is out of reach; m = 20: R = 1.2 m reaches it.
  Controller->SetDamage(DamageData{{0, 0, 2}, {0, 0, -10}, {0, 0, -1}, 1.0f});
  Controller->FinalizeDamage();
  EXPECT_FLOAT_EQ(Part->Health, 100.0f);
  Controller->SetDamage(DamageData{{0, 0, 2}, {0, 0, -20}, {0, 0, -1}, 1.0f});
  Controller->FinalizeDamage();
  EXPECT_LT(Part->Health, 100.0f);

  // 80 m/s dents no more than 50 m/s, yet the published record is the one given.
  const float before = NoseVertex(*Shell->SharedMesh()).z;
  DamageData published;
  Controller->OnDamageAction.Add([&](const DamageData& d) { published = d; });
  Controller->SetDamage(DamageData{{0, 0, before}, {0, 0, -80}, {0, 0, -1}, 1.0f});
  Controller->FinalizeDamage();
  EXPECT_NEAR(before - NoseVertex(*Shell->SharedMesh()).z, 0.09f, 1e-4f);
  EXPECT_FLOAT_EQ(published.DamageForce.z, -80.0f);
}

TEST_F(DamageRig, OneCollisionAppliesOnlyItsLargestHitToAPart) {
  Go();
  // Two contacts at 20 m/s (R = 1.2 m): the nose one hurts the part by 20 × (1 − 1/1.44) × 0.6
  // = 3.67, the one 0.5 m to the side by about 1.56; the part loses 3.67, not their sum.
  Controller->OnCollision(Report({{0, 0, 2}, {0.5f, 0, 2}}, {0, 0, -1}, {0, 0, -20}), false);
  EXPECT_NEAR(100.0f - Part->Health, 20.0f * (1.0f - 1.0f / 1.44f) * 0.6f, 1e-3f);
}

TEST_F(DamageRig, CollisionsCloserThanTheMinimumTimeAndWeakTouchesAreDropped) {
  Go();
  int impacts = 0;
  Controller->OnDamageAction.Add([&](const DamageData&) { ++impacts; });
  // At 0.5 m/s nothing happens and the last hit time stays where it was.
  Controller->OnCollision(Report({{0, 0, 2}}, {0, 0, -1}, {0, 0, -0.5f}), false);
  EXPECT_EQ(impacts, 0);
  EXPECT_FLOAT_EQ(Controller->LastHitTime, 0.0f);

  // Three contacts: only MaxContactPoints (2) of them are used.
  Controller->OnCollision(Report({{0, 0, 2}, {0.2f, 0, 2}, {-0.2f, 0, 2}}, {0, 0, -1}, {0, 0, -10}), false);
  EXPECT_EQ(impacts, 2);
  const float hit = Controller->LastHitTime;
  EXPECT_GT(hit, 0.0f);
  // A second report in the same instant is dropped; one 0.1 s later counts.
  Controller->OnCollision(Report({{0, 0, 2}}, {0, 0, -1}, {0, 0, -10}), false);
  EXPECT_EQ(impacts, 2);
  engine.RunFor(0.12);
  Controller->OnCollision(Report({{0, 0, 2}}, {0, 0, -1}, {0, 0, -10}), false);
  EXPECT_EQ(impacts, 3);
  EXPECT_GT(Controller->LastHitTime, hit);
}

TEST_F(DamageRig, LightObstaclesWeighLessAndContinuingContactsPushTowardsTheCentre) {
  Go();
  std::vector<DamageData> impacts;
  Controller->OnDamageAction.Add([&](const DamageData& d) { impacts.push_back(d); });
  struct Case {
    float OtherMass;
    bool Kinematic;
    float MassFactor;
  };
  // A pole of 2 % of the car's mass weighs √0.02; one of 20 %, or a kinematic one, counts fully.
  const Case cases[] = {{20.0f, false, std::sqrt(0.02f)}, {200.0f, false, 1.0f}, {20.0f, true, 1.0f}};
  for (const Case& c : cases) {
    auto* pole = sk::GameObject::Create("Pole")->AddComponent<sk::Rigidbody>();
    pole->SetMass(c.OtherMass);
    pole->SetIsKinematic(c.Kinematic);
    sk::Collision report = Report({{0, 0, 2}}, {0, 0, -1}, {0, 0, -10});
    report.OtherRigidbody = pole;
    engine.RunFor(0.12);
    Controller->OnCollision(report, false);
    ASSERT_FALSE(impacts.empty());
    EXPECT_NEAR(impacts.back().MassFactor, c.MassFactor, 1e-5f);
  }

  // Pressed against something with little relative speed: the impulse (N·s × 0.001, capped
  // at 35) is the force, turned to point at the centre when it points away from it.
  sk::Collision pressed = Report({{0, 0, 2}}, {0, 0, -1}, {0, 0, -0.2f});
  pressed.Impulse = sk::Vec3(0, 0, 60000.0f);
  engine.RunFor(0.12);
  Controller->OnCollision(pressed, true);
  EXPECT_FLOAT_EQ(impacts.back().DamageForce.z, -35.0f);
  EXPECT_FLOAT_EQ(impacts.back().SurfaceNormal.z, -1.0f);
}

TEST_F(DamageRig, IgnoredMeshesAndCollidersAreLeftAloneAndStandAloneCollidersDent) {
  sk::MeshFilter* ignoredMesh = MeshObject("Mirror", Car, sk::Mesh::Box(sk::Vec3(0.2f), 1));
  sk::GameObject* views = sk::GameObject::Create("Views", &Car->GetTransform());
  sk::MeshFilter* tyre = MeshObject("Tyre", views, sk::Mesh::Box(sk::Vec3(0.5f), 1));
  MeshObject("Hub", &tyre->GetGameObject(), sk::Mesh::Box(sk::Vec3(0.2f), 1));
  Controller->IgnoreDeformMeshes = {ignoredMesh};
  Controller->IgnoreFindInChildsMeshesAndColliders = {views};

  const sk::Mesh hull = sk::Mesh::Box(sk::Vec3(2.0f, 1.0f, 4.0f), 2);
  auto addHull = [&](const char* name) {
    auto* collider = sk::GameObject::Create(name, &Car->GetTransform())->AddComponent<sk::MeshCollider>();
    collider->SetMesh(hull.Vertices(), hull.Triangles());
    collider->SetConvex(true);
    return collider;
  };
  sk::MeshCollider* crashHull = addHull("CrashHull");
  sk::MeshCollider* keptHull = addHull("KeptHull");
  Controller->IgnoreDeformColliders = {keptHull};
  Go();

  std::vector<std::string> names;
  for (const DamageMeshData& entry : Controller->DamageableMeshes)
    names.push_back(entry.Transform->GetGameObject().Name);
  // Shell first (mesh components), then the collider without one; ignored meshes, what lies
  // under an ignored object and ignored colliders are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"Shell", "CrashHull"}));

  Controller->SetDamage(DamageData{{0, 0, 2}, {0, 0, -50}, {0, 0, -1}, 1.0f});
  Controller->FinalizeDamage();
  auto maxZ = [](const std::vector<sk::Vec3>& vertices) {
    float z = -1e9f;
    for (const sk::Vec3& v : vertices) z = std::max(z, v.z);
    return z;
  };
  EXPECT_LT(maxZ(crashHull->Vertices()), 2.0f - 1e-3f);  // rebuilt from the dented copy
  EXPECT_FLOAT_EQ(maxZ(keptHull->Vertices()), 2.0f);
}

TEST_F(DamageRig, WheelsArePushedInAndPanelsLoosenedByTheBlow) {
  auto* wheel = sk::GameObject::Create("Wheel", &Car->GetTransform())->AddComponent<MoveableDO>();
  wheel->GetTransform().SetLocalPosition(sk::Vec3(0, 0, 1.5f));
  auto* bumper = sk::GameObject::Create("Bumper", &Car->GetTransform())->AddComponent<DetachableObject>();
  bumper->GetTransform().SetLocalPosition(sk::Vec3(0, 0, 1.8f));
  bumper->LooseForce = 10.0f;
  Go();
  ASSERT_EQ(Controller->DetachableObjects.size(), 1u);
  Controller->SetDamage(DamageData{{0, 0, 2}, {0, 0, -50}, {0, 0, -1}, 1.0f});
  Controller->FinalizeDamage();
  // The wheel, 0.5 m from the blow: w = 1 − 0.25/9, moved by 50 × 0.006 × w × 0.3 back.
  EXPECT_NEAR(wheel->GetTransform().LocalPosition().z, 1.5f - 0.09f * (1.0f - 0.25f / 9.0f), 1e-4f);
  EXPECT_NEAR(wheel->PushedDistance(), 0.09f * (1.0f - 0.25f / 9.0f), 1e-4f);
  // The bumper's check point, 0.2 m away, takes 50 × 0.6 × w ≈ 29.9 of its budget of 10.
  EXPECT_TRUE(bumper->IsLoose());
}

}  // namespace
