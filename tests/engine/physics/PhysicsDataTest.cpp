// The physics components as scene files describe them: every setting a scene author writes
// reaches the component through its reflected fields, and the terrain's data answer the
// lookups the game and the collider make.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Terrain.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace sk {
namespace {

using test::PhysicsScene;

class ThrowingContext : public ReadContext {
 public:
  [[noreturn]] void Fail(const std::string& message) override { throw std::runtime_error(FieldPath + ": " + message); }
  void DeferRef(const Json&, const TypeInfo*, std::function<void(Object*)>) override {}
};

// Builds an object the way the loader does: components made by type name and their fields read
// from JSON before the object's life begins.
GameObject* Load(const std::string& name, const Vec3& position,
                 const std::vector<std::pair<std::string, Json>>& components) {
  std::unique_ptr<GameObject> object = GameObject::CreateDetached(name);
  object->GetTransform().SetPosition(position);
  ThrowingContext context;
  for (const auto& [type, fields] : components) {
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) throw std::runtime_error("unknown type " + type);
    Component* c = object->AddComponent(*info);
    info->ReadFields(c, fields, context);
  }
  GameObject* raw = Engine::Get().ActiveScene().Adopt(std::move(object));
  raw->BeginLife();
  return raw;
}

TEST(PhysicsDataTest, SceneFieldsReachTheComponents) {
  PhysicsScene s;
  GameObject* car = Load("Car", Vec3(0, 2, 0),
                         {{"BoxCollider", Json::parse(R"({"Size": [1.8, 0.6, 4], "Center": [0, 0.1, 0],
                                                         "Material": {"Friction": 0.9, "Bounciness": 0.1}})")},
                          {"Rigidbody", Json::parse(R"({"Mass": 1200, "Drag": 0.1, "AngularDrag": 0.5,
                                                       "CenterOfMass": [0, -0.3, 0.2], "Interpolation": "Interpolate",
                                                       "Constraints": 0, "IsKinematic": false, "UseGravity": true})")}});
  auto* body = car->GetComponent<Rigidbody>();
  EXPECT_EQ(body->Mass(), 1200.0f);
  EXPECT_EQ(body->Drag(), 0.1f);
  EXPECT_EQ(body->AngularDrag(), 0.5f);
  EXPECT_EQ(body->Interpolation(), RigidbodyInterpolation::Interpolate);
  EXPECT_EQ(body->CenterOfMass(), Vec3(0, -0.3f, 0.2f));
  auto* box = car->GetComponent<BoxCollider>();
  EXPECT_EQ(box->Size(), Vec3(1.8f, 0.6f, 4.0f));
  EXPECT_EQ(box->Material().Friction, 0.9f);
  // References to "Collider" or "Joint" in scene files find the concrete components.
  EXPECT_EQ(car->GetComponent("Collider"), box);
  ASSERT_NE(TypeRegistry::Find("Joint"), nullptr);
  // The shape was built from the loaded fields: its box stands 0.1 m above the object.
  EXPECT_NEAR(box->Bounds().Center().y, 2.1f, 1e-4f);
  EXPECT_NEAR(box->Bounds().Size().z, 4.0f, 1e-4f);

  GameObject* wheelObject = Load("Wheel", Vec3(0.8f, 1.7f, 1.4f),
                                 {{"PhysicsWheel", Json::parse(R"({"Radius": 0.4, "Mass": 25, "SuspensionDistance": 0.2,
                                     "SuspensionSpring": {"Spring": 50000, "Damper": 5000, "TargetPosition": 0.4},
                                     "ForwardFriction": {"Stiffness": 1.5}, "SidewaysFriction": {"ExtremumSlip": 0.25}})")}});
  wheelObject->GetTransform().SetParent(&car->GetTransform());
  auto* wheel = wheelObject->GetComponent<PhysicsWheel>();
  EXPECT_EQ(wheel->Radius, 0.4f);
  EXPECT_EQ(wheel->SuspensionSpring.Spring, 50000.0f);
  EXPECT_EQ(wheel->SuspensionSpring.TargetPosition, 0.4f);
  EXPECT_EQ(wheel->ForwardFriction.Stiffness, 1.5f);
  EXPECT_EQ(wheel->ForwardFriction.ExtremumSlip, 0.4f);  // unwritten fields keep their defaults
  EXPECT_EQ(wheel->SidewaysFriction.ExtremumSlip, 0.25f);
  EXPECT_EQ(wheel->SidewaysFriction.AsymptoteValue, 0.75f);

  GameObject* flap = Load("Flap", Vec3(0, 5, 0),
                          {{"BoxCollider", Json::object()},
                           {"Rigidbody", Json::object()},
                           {"HingeJoint", Json::parse(R"({"Anchor": [0, 0.5, 0], "Axis": [0, 0, 1], "UseLimits": true,
                                                         "Limits": {"Min": -10, "Max": 20}, "BreakForce": "inf",
                                                         "BreakTorque": 500})")}});
  auto* hinge = flap->GetComponent<HingeJoint>();
  EXPECT_TRUE(hinge->UseLimits());
  EXPECT_EQ(hinge->Limits().Max, 20.0f);
  EXPECT_TRUE(std::isinf(hinge->BreakForce()));
  EXPECT_EQ(hinge->BreakTorque(), 500.0f);
  EXPECT_EQ(flap->GetComponent("Joint"), hinge);
  s.Steps(2);
  EXPECT_TRUE(hinge->InWorld());
  EXPECT_EQ(wheel->AttachedRigidbody(), body);

  // A wrong kind of value is a load error naming the field.
  ThrowingContext context;
  Rigidbody probe;
  EXPECT_THROW(TypeRegistry::InfoOf<Rigidbody>().ReadFields(&probe, Json::parse(R"({"Mass": "heavy"})"), context),
               std::runtime_error);
}

TEST(TerrainTest, LoadedTerrainGetsItsCollider) {
  PhysicsScene s;
  GameObject* land = Load("Land", Vec3(0, 0, 0),
                          {{"Terrain", Json::parse(R"({"Size": [10, 4, 10], "HeightmapResolution": 2,
                                                      "Heights": [0, 0, 0.5, 0.5], "AlphamapResolution": 2,
                                                      "LayerNames": ["Grass", "Sand"],
                                                      "Alphamaps": [1, 0, 0, 1, 0.5, 0.5, 0.2, 0.8]})")},
                           {"TerrainCollider", Json::object()}});
  auto* terrain = land->GetComponent<Terrain>();
  // A plane rising 2 m over 10 m of z.
  EXPECT_NEAR(terrain->SampleHeight(Vec3(3, 0, 5)), 1.0f, 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(s.world.Raycast(Vec3(3, 10, 5), Vec3(0, -1, 0), 20, PhysicsWorld::AllLayers, hit));
  EXPECT_NEAR(hit.Point.y, 1.0f, 1e-3f);
  EXPECT_EQ(hit.HitCollider.Get(), land->GetComponent<TerrainCollider>());
  EXPECT_EQ(terrain->LayerCount(), 2);
  EXPECT_EQ(terrain->AlphamapWeight(0, 1, 1), 1.0f);
  EXPECT_EQ(terrain->AlphamapWeight(1, 1, 1), 0.8f);
}

TEST(TerrainTest, HeightsNormalsAndSplatCoordinates) {
  PhysicsScene s;
  GameObject* land = GameObject::Create("Land");
  land->GetTransform().SetPosition(Vec3(100, 5, -50));
  auto* terrain = land->AddComponent<Terrain>();
  terrain->Size = Vec3(500, 50, 500);
  terrain->HeightmapResolution = 11;
  terrain->AlphamapResolution = 512;
  terrain->LayerNames = {"Asphalt", "Grass", "Mud"};
  terrain->Allocate();
  // A ramp along x: 0 at the west edge, 1 (50 m) at the east edge.
  for (int z = 0; z < 11; ++z)
    for (int x = 0; x < 11; ++x) terrain->SetHeightSample(x, z, x / 10.0f);

  // Heights are above the terrain's corner, on the ramp, and clamped at the edges.
  EXPECT_NEAR(terrain->SampleHeight(Vec3(100 + 125, 0, 0)), 12.5f, 1e-3f);
  EXPECT_NEAR(terrain->SampleHeight(Vec3(100 + 333, 0, 100)), 33.3f, 1e-3f);
  EXPECT_NEAR(terrain->SampleHeight(Vec3(0, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(terrain->SampleHeight(Vec3(1000, 0, 0)), 50.0f, 1e-4f);
  // The ramp's normal leans against its rise: (−0.1, 1, 0) normalised.
  const Vec3 n = terrain->GetInterpolatedNormal(0.5f, 0.5f);
  EXPECT_NEAR(n.x, -0.1f / std::sqrt(1.01f), 1e-4f);
  EXPECT_NEAR(n.y, 1.0f / std::sqrt(1.01f), 1e-4f);
  EXPECT_NEAR(n.z, 0.0f, 1e-5f);
  // A 500 m terrain with a 512-cell splat map: 10 m east and 3 m north of the corner lies in
  // cell (10, 3), each cell 0.9765625 m wide.
  const Vec2 cell = terrain->WorldToAlphamap(Vec3(100 + 10, 0, -50 + 3));
  EXPECT_EQ(static_cast<int>(cell.x), 10);
  EXPECT_EQ(static_cast<int>(cell.y), 3);
  EXPECT_NEAR(cell.x, 10.0f / 0.9765625f, 1e-3f);
  terrain->SetAlphamapWeight(10, 3, 2, 0.7f);
  EXPECT_EQ(terrain->AlphamapWeight(10, 3, 2), 0.7f);
  EXPECT_EQ(terrain->Alphamaps[(10 * 512 + 3) * 3 + 2], 0.7f);
  EXPECT_EQ(terrain->AlphamapWeight(512, 0, 0), 0.0f);  // outside the map
}

}  // namespace
}  // namespace sk
