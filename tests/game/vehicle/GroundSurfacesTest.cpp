/*
 * Checks how a point on the ground, or the object that was hit, leads to a surface configuration.
 * A terrain entity works out the heaviest paint layer of each splat cell once, at its creation
 * step, and later turns a world point into a cell, a layer and a surface; an object entity gives
 * one surface everywhere. GroundDetection maps objects to their entities and supplies the default
 * surface. Since creation steps read the authored fields, the terrain tests fill everything in
 * while the object is off and switch it on last. Surfaces are mostly compared by pointer, so each
 * test holds its own instances.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/B.h"
#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Terrain.h"
#include "tests/support/TempAssets.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/GroundDetection.h"
#include "vehicle/ObjectGroundEntity.h"
#include "vehicle/TerrainGroundEntity.h"
#include "vehicle/Wheel.h"

namespace {

// Each call makes a separate object, so two surfaces with equal settings still differ by pointer;
// the caption is only a label.
std::shared_ptr<GroundConfig> Surface(const std::string& caption) {
  auto config = std::make_shared<GroundConfig>();
  config->Caption = caption;
  return config;
}

// A terrain with the given splat map, and a TerrainGroundEntity beside it with one surface per
// layer in `surfaces` (layer i -> surfaces[i]) and `fallback` as its DefaultConfig. The
// entity's creation step runs once the object is switched on at the end.
class TerrainFixture {
 public:
  TerrainFixture(sk::Vec3 corner, sk::Vec3 size, int resolution, int layers) {
    object = sk::GameObject::Create("Terrain");
    // Kept off until the test has painted the map and added its entries, because the entity caches
    // the dominant layers when it is switched on.
    object->SetActive(false);
    object->GetTransform().SetPosition(corner);
    terrain = object->AddComponent<sk::Terrain>();
    terrain->Size = size;
    terrain->AlphamapResolution = resolution;
    terrain->LayerNames.assign(static_cast<size_t>(layers), "layer");
    // Resolution and layer list are set before the map is allocated, and weights are written only
    // afterwards.
    terrain->Allocate();
    // Each cell starts fully on layer 0, so a cell the test does not paint reads as layer 0.
    for (int i = 0; i < resolution; ++i)
      for (int j = 0; j < resolution; ++j) terrain->SetAlphamapWeight(i, j, 0, 1.0f);
    entity = object->AddComponent<TerrainGroundEntity>();
    for (int layer = 0; layer < layers; ++layer) surfaces.push_back(Surface("layer " + std::to_string(layer)));
    // The fallback surface already exists here although it is declared last: default member
    // initializers run before the constructor's body.
    entity->DefaultConfig = sk::AssetRef<GroundConfig>(fallback);
  }
  // Writes only as many layers as there are weights; further layers keep what they had. Moving a
  // cell to layer 1 therefore takes {0, 1}, since the leading 0 clears the starting weight. Must
  // be called before the object is switched on.
  void Paint(int i, int j, std::vector<float> weights) const {
    for (int layer = 0; layer < static_cast<int>(weights.size()); ++layer)
      terrain->SetAlphamapWeight(i, j, layer, weights[static_cast<size_t>(layer)]);
  }
  // Gives every layer its surface and creates the entity.
  void Create() {
    // Entries have to be in the list before the switch below. Tests that need missing or duplicate
    // entries fill the list themselves and switch the object on without this method.
    for (size_t layer = 0; layer < surfaces.size(); ++layer)
      entity->GroundConfigs.push_back(
          {"layer", static_cast<uint8_t>(layer), sk::AssetRef<GroundConfig>(surfaces[layer])});
    object->SetActive(true);
  }

  sk::GameObject* object = nullptr;
  sk::Terrain* terrain = nullptr;
  TerrainGroundEntity* entity = nullptr;
  // The index is the layer number, so the expected surface for a layer can be looked up directly.
  std::vector<std::shared_ptr<GroundConfig>> surfaces;
  std::shared_ptr<GroundConfig> fallback = Surface("default");
};

TEST(TerrainGroundEntityTest, CellsAreOneSplatCellWideAndAPointReadsTheCellUnderIt) {
  sk::Engine engine;
  sk::LogCapture capture;
  // 500 m over 512 cells gives a step of 0.9765625 m. The corner lies away from the origin, so a
  // lookup that forgot to subtract it would miss the painted cell.
  TerrainFixture fixture(sk::Vec3(-250.0f, 4.0f, -100.0f), sk::Vec3(500.0f, 30.0f, 500.0f), 512, 2);
  fixture.Paint(10, 3, {0.0f, 1.0f});  // cell (10, 3): i along x, j along z
  fixture.Create();
  TerrainGroundEntity& entity = *fixture.entity;

  EXPECT_FLOAT_EQ(entity.StepX, 0.9765625f);
  EXPECT_FLOAT_EQ(entity.StepZ, 0.9765625f);
  ASSERT_EQ(entity.DominateTextures.size(), 512u * 512u);
  EXPECT_EQ(entity.DominateTextures[512 * 10 + 3], 1);  // cell index 5123
  // The mirrored cell must still be layer 0; it would read 1 if the x and z indices were swapped.
  EXPECT_EQ(entity.DominateTextures[512 * 3 + 10], 0);
  EXPECT_EQ(entity.TerrainPos, sk::Vec3(-250.0f, 4.0f, -100.0f));
  EXPECT_EQ(entity.Terrain.Get(), fixture.terrain);
  EXPECT_TRUE(capture.Contains("Dominant textures cached"));

  // 10 m east and 3 m north of the corner lies in cell (10, 3); height plays no part.
  const sk::Vec3 corner = entity.TerrainPos;
  // 10 / 0.9765625 is 10.24 and 3 / 0.9765625 is 3.07, which cut down to cell (10, 3).
  EXPECT_EQ(entity.GetGroundConfig(corner + sk::Vec3(10.0f, 0.0f, 3.0f)), fixture.surfaces[1].get());
  EXPECT_EQ(entity.GetGroundConfig(corner + sk::Vec3(10.0f, 50.0f, 3.0f)), fixture.surfaces[1].get());
  EXPECT_EQ(entity.GetGroundConfig(corner + sk::Vec3(3.0f, 0.0f, 10.0f)), fixture.surfaces[0].get());
  // One metre further along x gives 11.26, the neighbouring cell 11, which was not painted.
  EXPECT_EQ(entity.GetGroundConfig(corner + sk::Vec3(11.0f, 0.0f, 3.0f)), fixture.surfaces[0].get());
  EXPECT_TRUE(capture.Errors().empty());
}

TEST(TerrainGroundEntityTest, TheDominantLayerIsTheHeaviestAndTheFirstOnTies) {
  struct Case {
    std::vector<float> Weights;
    int Dominant;
  };
  // Weights are compared only with each other and need not add up to 1: in the last case 0.3 is
  // enough to win against zeros.
  const Case cases[] = {
      {{0.0f, 0.5f, 0.5f}, 1},  // a tie goes to the first layer
      {{0.0f, 0.0f, 0.0f}, 0},  // nothing painted: layer 0
      {{0.2f, 0.7f, 0.1f}, 1}, {{0.1f, 0.1f, 0.8f}, 2}, {{0.4f, 0.4f, 0.2f}, 0}, {{0.0f, 0.0f, 0.3f}, 2},
  };
  sk::Engine engine;
  TerrainFixture fixture(sk::Vec3(0.0f), sk::Vec3(60.0f, 10.0f, 60.0f), 6, 3);
  // Each case gets its own cell on the diagonal from (0, 5) to (5, 0), so the cases don't
  // overwrite one another and all fit in a single map.
  for (int n = 0; n < 6; ++n) fixture.Paint(n, 5 - n, cases[n].Weights);
  fixture.Create();
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(fixture.entity->DominateTextures[6 * n + (5 - n)], cases[n].Dominant) << "case " << n;
    // Cells are 60 / 6 = 10 m wide, so case 0 in cell (0, 5) is probed at x = 5, z = 55, well away
    // from any cell edge.
    const sk::Vec3 centre((n + 0.5f) * 10.0f, 0.0f, (5 - n + 0.5f) * 10.0f);
    EXPECT_EQ(fixture.entity->GetGroundConfig(centre), fixture.surfaces[static_cast<size_t>(cases[n].Dominant)].get())
        << "case " << n;
  }
}

TEST(TerrainGroundEntityTest, PointsOffTheMapAndLayersWithoutAnEntryGetTheDefaultSurface) {
  sk::Engine engine;
  TerrainFixture fixture(sk::Vec3(100.0f, 0.0f, 200.0f), sk::Vec3(40.0f, 10.0f, 40.0f), 4, 3);
  // The whole map is put on layer 2 first and cell (0, 0) is changed back afterwards; the other
  // order would paint over it.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) fixture.Paint(i, j, {0.0f, 0.0f, 1.0f});
  fixture.Paint(0, 0, {1.0f, 0.0f, 0.0f});
  // Only layer 0 has a surface of its own.
  fixture.entity->GroundConfigs.push_back({"rock", 0, sk::AssetRef<GroundConfig>(fixture.surfaces[0])});
  // Switched on directly, because Create would add an entry for each of the three layers and leave
  // none missing.
  fixture.object->SetActive(true);
  TerrainGroundEntity& entity = *fixture.entity;
  const sk::Vec3 corner(100.0f, 0.0f, 200.0f);
  GroundConfig* fallback = fixture.fallback.get();

  EXPECT_EQ(entity.GetGroundConfig(corner + sk::Vec3(1.0f, 0.0f, 1.0f)), fixture.surfaces[0].get());
  // Cells are 10 m wide, so 25 m falls into cell (2, 2), which is painted with layer 2.
  EXPECT_EQ(entity.GetGroundConfig(corner + sk::Vec3(25.0f, 0.0f, 25.0f)), fallback) << "layer 2 has no entry";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The map has cells 0 to 3 on each axis, and 40 / 10 = 4 is one past the last. The huge value
  // and the NaN have no defined conversion to int in C++, so the range must be settled while the
  // value is still a float; NaN also fails every ordinary comparison, which matters for how that
  // check is phrased.
  const sk::Vec3 offTheMap[] = {
      {-0.5f, 0.0f, 1.0f},                       // just before the corner: cutting towards zero would give cell 0
      {1.0f, 0.0f, -0.5f}, {40.0f, 0.0f, 1.0f},  // the far edge belongs to no cell
      {1.0f, 0.0f, 40.0f}, {1e12f, 0.0f, 1.0f}, {nan, 0.0f, 1.0f},
  };
  for (const sk::Vec3& offset : offTheMap)
    EXPECT_EQ(entity.GetGroundConfig(corner + offset), fallback) << offset.x << ", " << offset.z;
}

TEST(TerrainGroundEntityTest, AMapThatWasNeverCachedGivesTheDefaultSurface) {
  sk::Engine engine;
  sk::LogCapture capture;
  sk::GameObject* object = sk::GameObject::Create("Ground");
  object->SetActive(false);
  auto* entity = object->AddComponent<TerrainGroundEntity>();
  auto fallback = Surface("default");
  entity->DefaultConfig = sk::AssetRef<GroundConfig>(fallback);
  object->SetActive(true);  // no terrain beside it
  EXPECT_TRUE(capture.Contains("[Ground] TerrainGroundEntity without Terrain"));
  EXPECT_TRUE(entity->DominateTextures.empty());
  // With nothing cached there is no cell to read, not even index 0, so the lookup must return the
  // default before touching the array.
  EXPECT_EQ(entity->GetGroundConfig(sk::Vec3(0.0f)), fallback.get());
  EXPECT_EQ(entity->GetGroundConfig(sk::Vec3(1.0f, 0.0f, 1.0f)), fallback.get());
}

TEST(TerrainGroundEntityTest, TheFirstEntryForALayerWinsAndEachDuplicateIsAnError) {
  sk::Engine engine;
  sk::LogCapture capture;
  TerrainFixture fixture(sk::Vec3(0.0f), sk::Vec3(10.0f, 1.0f, 10.0f), 2, 4);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) fixture.Paint(i, j, {0.0f, 0.0f, 0.0f, 1.0f});
  auto first = Surface("first"), second = Surface("second"), third = Surface("third");
  // Layer 3 is listed twice around layer 1, so the dictionary ends with two keys, and the third
  // entry gives one error without replacing the first.
  fixture.entity->GroundConfigs = {{"a", 3, sk::AssetRef<GroundConfig>(first)},
                                   {"b", 1, sk::AssetRef<GroundConfig>(second)},
                                   {"c", 3, sk::AssetRef<GroundConfig>(third)}};
  fixture.object->SetActive(true);
  // Cells are 5 m wide, so this point lies in cell (0, 1); all four cells are painted with layer
  // 3.
  EXPECT_EQ(fixture.entity->GetGroundConfig(sk::Vec3(2.0f, 0.0f, 7.0f)), first.get());
  EXPECT_EQ(fixture.entity->GroundConfigsDictionary.size(), 2u);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(capture.Errors()[0], "[TerrainGroundDetection.GroundConfigs] The value [3] is already in the dictionary");
}

TEST(ObjectGroundEntityTest, GivesItsSurfaceWhereverItIsHit) {
  sk::Engine engine;
  auto* entity = sk::GameObject::Create("Road")->AddComponent<ObjectGroundEntity>();
  auto road = Surface("road");
  entity->GroundConfig = sk::AssetRef<GroundConfig>(road);
  EXPECT_EQ(entity->GetGroundConfig(sk::Vec3(0.0f)), road.get());
  EXPECT_EQ(entity->GetGroundConfig(sk::Vec3(-1e6f, 3.0f, 42.0f)), road.get());
}

TEST(GroundDetectionTest, AnObjectWithoutAGroundEntityIsRememberedAndNotSearchedAgain) {
  sk::Engine engine;
  // The lookups below go through the static Instance, so a GroundDetection has to exist in the
  // scene first.
  sk::GameObject::Create("GroundDetection")->AddComponent<GroundDetection>();
  sk::GameObject* rock = sk::GameObject::Create("Rock");
  sk::GameObject* road = sk::GameObject::Create("Road");
  auto* roadEntity = road->AddComponent<ObjectGroundEntity>();

  EXPECT_EQ(GroundDetection::GetGroundEntity(road), roadEntity);
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
  // An entity added to the rock later is not seen: the rock's empty entry is kept.
  rock->AddComponent<ObjectGroundEntity>();
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
  // The two entries are the road with its entity and the rock with an empty one. Keeping the empty
  // entry is what saves a new search each time the rock is hit, at the price of missing an entity
  // added later.
  EXPECT_EQ(GroundDetection::Instance->GroundsDictionary.size(), 2u);
  EXPECT_EQ(GroundDetection::GetGroundEntity(nullptr), nullptr);
}

TEST(GroundDetectionTest, WithoutAGroundDetectionTheEntityLookupIsAnErrorAndCreatesNone) {
  sk::Engine engine;
  sk::LogCapture capture;
  sk::GameObject* road = sk::GameObject::Create("Road");
  road->AddComponent<ObjectGroundEntity>();
  // Unlike asking for the default surface, looking up an entity does not create a missing
  // GroundDetection; it logs an error and gives null, even though the road does have an entity.
  EXPECT_EQ(GroundDetection::GetGroundEntity(road), nullptr);
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"Scene without GroundDetection"});
  EXPECT_FALSE(GroundDetection::Instance);
  EXPECT_EQ(sk::GameObject::FindObjectOfType<GroundDetection>(), nullptr);
}

TEST(GroundDetectionTest, TheDefaultSurfaceOfASceneWithoutOneComesFromTheSettingsTemplateOnce) {
  // Loaded resources are static and outlive a single engine. Clearing them here keeps an earlier
  // test's assets out of this one, and the call at the end does the same for the tests that
  // follow.
  sk::Resources::Clear();
  sk::Engine engine;
  sk::LogCapture capture;
  // The creation path is only exercised if no instance is left over from an earlier test, so the
  // test stops here otherwise.
  ASSERT_FALSE(GroundDetection::Instance);
  GroundConfig* surface = GroundDetection::GetDefaultGroundConfig();
  ASSERT_NE(surface, nullptr) << (capture.Errors().empty() ? "" : capture.Errors().front());
  EXPECT_EQ(surface->Caption, "Asphalt");
  EXPECT_EQ(surface->WheelStiffness, 1.0f);
  EXPECT_TRUE(capture.Contains("GroundDetection has been created"));
  EXPECT_TRUE(GroundDetection::Instance);

  // Later calls must find the instance made by the first one and return the very same surface, not
  // an equal copy.
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), surface);
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), surface);
  EXPECT_EQ(sk::GameObject::FindObjectsOfType<GroundDetection>().size(), 1u);
  int created = 0;
  // Adds 1 for each line with exactly this text. Contains could not tell one creation from
  // several.
  for (const sk::LogLine& line : capture.Lines()) created += line.Text == "GroundDetection has been created";
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(capture.Errors().empty());
  sk::Resources::Clear();
}

TEST(GroundDetectionTest, ASceneWithItsOwnGroundDetectionUsesItsSurface) {
  sk::Engine engine;
  sk::LogCapture capture;
  sk::GameObject* object = sk::GameObject::Create("GroundDetection");
  object->SetActive(false);
  auto* detection = object->AddComponent<GroundDetection>();
  auto mud = Surface("mud");
  // The surface is assigned while the object is off, so it is in place before the component's
  // creation step runs.
  detection->DefaultGroundConfig = sk::AssetRef<GroundConfig>(mud);
  object->SetActive(true);
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), mud.get());
  EXPECT_FALSE(capture.Contains("GroundDetection has been created"));
}

// Settings whose ground-detection template is left out are written into a TempAssets.
using sktest::TempAssets;

TEST(GroundDetectionTest, WithoutATemplateTheSceneGetsAnEmptyOneOnceAndNoDefaultSurface) {
  // The settings are written before the engine starts and before anything asks for them, so the
  // lookup finds a null template.
  TempAssets assets;
  assets.Write("resources/Settings.json", R"({"type": "Settings",
    "GameSettings": {"type": "GameSettings"},
    "ResourcesSettings": {"type": "ResourcesSettings", "DefaultGroundDetection": null}})");
  sk::Engine engine;
  sk::LogCapture capture;
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), nullptr);
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), nullptr);  // wheels ask every step in the air
  // The first call logs the error and leaves an empty GroundDetection in the scene. The second
  // finds that one and stays silent; without it, each request would log again and add another
  // object.
  EXPECT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(sk::GameObject::FindObjectsOfType<GroundDetection>().size(), 1u);
}

}  // namespace

namespace {

TEST(GroundDetectionTest, AGroundDetectionListedAfterTheVehiclesInItsFileIsTheOneTheyUse) {
  sk::Engine engine;
  // Added before loading, since the description contains a rigidbody and a physics wheel.
  engine.AddModule<sk::PhysicsWorld>();
  sk::LogCapture capture;
  // The car comes first in the list on purpose. If its wheel asked for the default surface while
  // the car was being built, before "Grounds" existed, a second GroundDetection would be created
  // from the settings and the wheel would hold the wrong surface.
  sk::GameObject* car = sk::SceneLoader::Instantiate(sk::Json::parse(R"([
    {"name": "Car", "components": [{"type": "Rigidbody", "Mass": 800}, {"type": "VehicleController"}],
     "children": [{"name": "Wheel", "components": [{"type": "PhysicsWheel"}, {"type": "Wheel"}]}]},
    {"name": "Grounds", "components": [
      {"type": "GroundDetection", "DefaultGroundConfig": {"type": "GroundConfig", "Caption": "Mud", "WheelStiffness": 0.3}}]}
  ])"),
                                                     "test");
  ASSERT_NE(car, nullptr);
  auto* wheel = car->GetComponentInChildren<Wheel>();
  ASSERT_NE(wheel, nullptr);
  ASSERT_NE(wheel->CurrentGroundConfig(), nullptr);
  EXPECT_EQ(wheel->CurrentGroundConfig()->Caption, "Mud");
  // No frame has been run, so the surface's stiffness of 0.3 must reach the physics wheel during
  // loading itself.
  EXPECT_FLOAT_EQ(wheel->PhysicsWheel->SidewaysFriction.Stiffness, 0.3f);
  EXPECT_FALSE(capture.Contains("GroundDetection has been created"));
  ASSERT_TRUE(GroundDetection::Instance);
  EXPECT_EQ(GroundDetection::Instance->GetGameObject().Name, "Grounds");
  // Both sides must be the same object, which shows that the wheel took its surface from the
  // scene's own GroundDetection.
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), wheel->CurrentGroundConfig());
  EXPECT_EQ(sk::GameObject::FindObjectsOfType<GroundDetection>().size(), 1u);
}

}  // namespace
