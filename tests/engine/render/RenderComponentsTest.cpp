// Meshes, materials, particles and trails as components: shared and own copies, what the data
// files describe, and how the effects age.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RenderComponentTestSupport.h"
#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Image.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Transform.h"

namespace sk {
namespace {

using test::NullRenderTest;

// The engine, null device and render system come from the base fixture and are built anew for each
// test, so no scene object carries over from one test to the next.
class MeshFilterTest : public NullRenderTest {};

// SharedMesh hands out the mesh that filters with equal descriptions have in common, while Mesh
// makes a private copy on first use. Edits must go through Mesh, or they would show on every box
// of that description.
TEST_F(MeshFilterTest, EqualDescriptionsShareAMeshUntilOneIsWrittenTo) {
  MeshRenderer* a = MakeBox("A", Vec3(0));
  MeshRenderer* b = MakeBox("B", Vec3(0));
  MeshFilter* filterA = a->GetComponent<MeshFilter>();
  MeshFilter* filterB = b->GetComponent<MeshFilter>();
  ASSERT_NE(filterA->SharedMesh(), nullptr);
  EXPECT_EQ(filterA->SharedMesh(), filterB->SharedMesh());
  // Six faces with four vertices each: corners are repeated per face instead of being shared by
  // the whole box.
  EXPECT_EQ(filterA->SharedMesh()->VertexCount(), 24u);

  // Denting one box: its own copy, made once, drawn from then on; the other keeps the original.
  Mesh* own = filterA->Mesh();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, filterB->SharedMesh());
  EXPECT_EQ(filterA->Mesh(), own);
  // SharedMesh reports the mesh in use now, so once the copy exists it returns the copy and no
  // longer the common mesh.
  EXPECT_EQ(filterA->SharedMesh(), own);
  EXPECT_TRUE(filterA->OwnsMesh());
  own->EditVertices()[0] += Vec3(0, -0.3f, 0);
  EXPECT_NE(filterB->SharedMesh()->Vertices()[0], own->Vertices()[0]);
  EXPECT_EQ(a->DrawnMesh(), own);

  // Bounds follow the object.
  a->GetTransform().SetPosition(Vec3(10, 0, 0));
  a->GetTransform().SetLocalScale(Vec3(2));
  // The tolerance leaves room for the dent. If vertex 0 lies on the lower face, lowering it by 0.3
  // at scale 2 stretches the bounds by 0.6 and shifts their centre by 0.3, just inside 0.35.
  EXPECT_NEAR(glm::distance(a->Bounds().Center, Vec3(10, 0, 0)), 0.0f, 0.35f);
  EXPECT_NEAR(b->Bounds().Size().x, 1.0f, 1e-5f);
  // The dent runs along y only, so the width is simply 1 m times the scale of 2.
  EXPECT_NEAR(a->Bounds().Size().x, 2.0f, 1e-5f);
}

// GetMaterials replaces a slot's shared material with a copy owned by this renderer, made once per
// slot. SetMaterials has to recognise those copies when they come back, or each read, change and
// write back would copy them again.
TEST_F(MeshFilterTest, OwnMaterialCopiesLeaveSharedOnesAlone) {
  auto shared = std::make_shared<Material>();
  shared->BaseColor = Color(0.2f, 0.2f, 0.2f, 1.0f);
  auto glass = std::make_shared<Material>();
  MeshRenderer* a = MakeBox("A", Vec3(0));
  MeshRenderer* b = MakeBox("B", Vec3(0));
  a->SetSharedMaterials({shared, glass});
  b->SetSharedMaterials({shared});

  std::vector<std::shared_ptr<Material>> own = a->GetMaterials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], shared);
  // Writing through the returned pointer changes what this renderer uses; neither the shared
  // material nor the other renderer sees it.
  own[0]->BaseColor = Color(1, 0, 0, 1);
  EXPECT_EQ(shared->BaseColor, Color(0.2f, 0.2f, 0.2f, 1.0f));
  EXPECT_EQ(b->SharedMaterial(), shared.get());
  // Asking again gives the same copies.
  EXPECT_EQ(a->GetMaterials()[0], own[0]);
  // A list given back (a slot swapped for another material) keeps the copies as they are.
  auto broken = std::make_shared<Material>();
  own[1] = broken;
  a->SetMaterials(own);
  // Checked before the next GetMaterials call, which is what turns slot 1 into a copy; until then
  // the slot holds exactly the material that was set.
  EXPECT_EQ(a->SharedMaterials()[1], broken);
  EXPECT_EQ(a->GetMaterials()[0], own[0]);
  EXPECT_NE(a->GetMaterials()[1], broken) << "a newly set shared material is copied when asked for";
}

TEST_F(MeshFilterTest, SceneDescriptionsBuildMeshesMaterialsAndComponents) {
  Json description = Json::parse(R"({
    "name": "Thing", "layer": 3, "components": [
      {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.25, "Height": 3, "Segments": 12}},
      {"type": "MeshRenderer", "CastShadows": false, "Materials": [
        {"Name": "Paint", "Color": [0.5, 0.25, 1], "Emission": [0, 0.5, 0], "Metallic": 0.7, "Roughness": 0.2,
         "Blend": true, "DoubleSided": true, "Mapping": "World"}]},
      {"type": "Light", "Type": "Spot", "Range": 30, "SpotAngle": 50},
      {"type": "Camera", "FieldOfView": 45, "ClearFlags": "SolidColor", "CullingMask": 7, "Depth": 2}
    ]})");
  GameObject* object = SceneLoader::Instantiate(description, "test");
  ASSERT_NE(object, nullptr);
  const Mesh* mesh = object->GetComponent<MeshFilter>()->SharedMesh();
  ASSERT_NE(mesh, nullptr);
  // Height gives the y size directly and Radius 0.25 gives a width of 0.5. The 12 segments are 30
  // degrees apart, an even division, so vertices can sit at both ends of the x axis and the ring
  // spans the full diameter.
  EXPECT_NEAR(mesh->GetBounds().Size().y, 3.0f, 1e-5f);
  EXPECT_NEAR(mesh->GetBounds().Size().x, 0.5f, 1e-3f);
  auto* renderer = object->GetComponent<MeshRenderer>();
  EXPECT_FALSE(renderer->CastShadows);
  ASSERT_EQ(renderer->MaterialCount(), 1);
  const Material& paint = *renderer->SharedMaterial();
  EXPECT_EQ(paint.Name, "Paint");
  // The description gives three numbers; the missing alpha is filled in as 1, and likewise for the
  // emission below.
  EXPECT_EQ(paint.BaseColor, Color(0.5f, 0.25f, 1.0f, 1.0f));
  EXPECT_EQ(paint.EmissionColor, Color(0.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(paint.Metallic, 0.7f);
  // Transparency comes from "Blend" and not from the colour, whose alpha is 1 here.
  EXPECT_TRUE(paint.IsTransparent());
  EXPECT_TRUE(paint.DoubleSided);
  EXPECT_EQ(paint.Mapping, UvMapping::World);
  auto* light = object->GetComponent<Light>();
  EXPECT_EQ(light->Type, LightSourceType::Spot);
  EXPECT_FLOAT_EQ(light->ToItem().SpotAngle, 50.0f);
  auto* camera = object->GetComponent<Camera>();
  EXPECT_EQ(camera->ClearFlags, ClearMode::SolidColor);
  EXPECT_EQ(camera->CullingMask, 7u);

  // A copy of the live object carries the same description and its own inline material.
  GameObject* copy = SceneLoader::Instantiate(*object);
  ASSERT_NE(copy, nullptr);
  // The copied description equals the first one, so it resolves to the same shared mesh instead of
  // building another.
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->SharedMesh(), mesh);
  auto* copied = copy->GetComponent<MeshRenderer>();
  ASSERT_EQ(copied->MaterialCount(), 1);
  // An inline material has no asset path to share by, so the copy builds a separate material with
  // equal values. Changing one object's paint leaves the other's alone.
  EXPECT_NE(copied->SharedMaterial(), renderer->SharedMaterial());
  EXPECT_EQ(copied->SharedMaterial()->BaseColor, paint.BaseColor);
  EXPECT_TRUE(copied->SharedMaterial()->IsTransparent());
  EXPECT_EQ(copied->SharedMaterial()->Mapping, UvMapping::World);
}

TEST_F(MeshFilterTest, BadDescriptionsAreLoadErrorsNamingTheField) {
  struct Case {
    const char* Components;
    // Text that the first logged error must contain: the path of the field, with the slot index
    // for materials.
    const char* Expected;
  };
  const Case cases[] = {
      {R"([{"type": "MeshFilter", "Mesh": {"Primitive": "Torus"}}])", "Mesh.Primitive"},
      {R"([{"type": "MeshFilter", "Mesh": {"Size": [1, 1, 1]}}])", "needs a \"Primitive\""},
      {R"([{"type": "MeshRenderer", "Materials": [{"Colour": [1, 0, 0]}]}])", "Materials[0].Colour"},
      {R"([{"type": "MeshRenderer", "Materials": [{"Blend": "Sometimes"}]}])", "Materials[0].Blend"},
      {R"([{"type": "MeshRenderer", "Materials": [{"Mapping": "Spherical"}]}])", "Materials[0].Mapping"},
      {R"([{"type": "Light", "Type": "Laser"}])", "Type"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that front() is this case's error and not one left from the
    // case before.
    LogCapture capture;
    // The explicit std::string starts the chain, since a literal and a char pointer cannot be
    // added together.
    Json description = Json::parse(std::string(R"({"name": "Bad", "components": )") + c.Components + "}");
    EXPECT_EQ(SceneLoader::Instantiate(description, "bad.json"), nullptr) << c.Components;
    ASSERT_FALSE(capture.Errors().empty()) << c.Components;
    EXPECT_NE(capture.Errors().front().find(c.Expected), std::string::npos) << capture.Errors().front();
  }
}

// A throwaway assets folder with a material, a texture and a model.
class RenderAssetFolder : public NullRenderTest {
 protected:
  // The files are written before the root is switched, and the cache is cleared last so that
  // nothing loaded under the former root answers for the same relative path. The process id in the
  // folder name keeps test processes running side by side out of each other's files.
  RenderAssetFolder() {
    root_ = std::filesystem::temp_directory_path() / ("sk-render-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "materials");
    std::filesystem::create_directories(root_ / "textures");
    std::filesystem::create_directories(root_ / "models");
    Image image(4, 2, Color(0.0f, 1.0f, 0.0f, 1.0f));
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(image.SavePng((root_ / "textures/green.png").string(), error)) << error;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(root_ / "materials/paint.json")
        << R"({"Name": "Paint", "Color": [1, 0.5, 0], "Texture": {"asset": "textures/green.png"}})";
    // Valid JSON with a key that materials do not know: the file opens and parses, and the failure
    // comes from the field.
    std::ofstream(root_ / "materials/broken.json") << R"({"Colour": [1, 0, 0]})";
    // OBJ face indices count from 1, so this face uses all three vertices.
    std::ofstream(root_ / "models/tri.obj") << "v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n";
    previous_ = AssetPaths::Root();
    AssetPaths::SetRoot(root_.string());
    Resources::Clear();
  }
  // Runs before the base fixture destroys the engine. The root goes back first, then the cache is
  // emptied, so a later test cannot be handed an asset from the deleted folder.
  ~RenderAssetFolder() override {
    AssetPaths::SetRoot(previous_);
    Resources::Clear();
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path root_;
  // The root in force before this fixture, kept so the destructor can put it back.
  std::string previous_;
};

TEST_F(RenderAssetFolder, AssetsLoadSharedAndMissingOnesShowAsStandIns) {
  LogCapture capture;
  Json description = Json::parse(R"({"name": "Crate", "components": [
      {"type": "MeshFilter", "Mesh": {"asset": "models/tri.obj"}},
      {"type": "MeshRenderer", "Materials": [{"asset": "materials/paint.json"}, {"asset": "materials/paint.json"}]}]})");
  GameObject* crate = SceneLoader::Instantiate(description, "crate");
  ASSERT_NE(crate, nullptr);
  // Must come before the second half of the test, which logs errors into the same capture on
  // purpose.
  EXPECT_TRUE(capture.Errors().empty());
  EXPECT_EQ(crate->GetComponent<MeshFilter>()->SharedMesh()->TriangleCount(), 1u);
  auto materials = crate->GetComponent<MeshRenderer>()->SharedMaterials();
  EXPECT_EQ(materials[0], materials[1]) << "an asset material is shared";
  EXPECT_EQ(materials[0]->BaseColor, Color(1.0f, 0.5f, 0.0f, 1.0f));
  ASSERT_NE(materials[0]->MainTexture, nullptr);
  EXPECT_EQ(materials[0]->MainTexture->Width(), 4);
  // The path is relative to the assets root, in the form the data files use, and not the full path
  // on disk.
  EXPECT_EQ(RenderAssets::PathOf(materials[0]->MainTexture.get()), "textures/green.png");
  // Written back, the slots name their asset.
  Json written = SceneLoader::Serialize(*crate);
  EXPECT_NE(written.dump().find("materials/paint.json"), std::string::npos);

  Json missing = Json::parse(R"({"name": "Ghost", "components": [
      {"type": "MeshFilter", "Mesh": {"asset": "models/none.obj"}},
      {"type": "MeshRenderer", "Materials": [{"asset": "materials/none.json"}, {"asset": "materials/broken.json"},
                                             {"Texture": {"asset": "textures/none.png"}}]}]})");
  GameObject* ghost = SceneLoader::Instantiate(missing, "ghost");
  ASSERT_NE(ghost, nullptr) << "a missing asset is shown, not a failed load";
  // All four failures must be reported, each under its own path, so one bad asset does not hide
  // the next. The broken file counts as well: it exists, but its unknown key makes it unusable.
  for (const char* path : {"models/none.obj", "materials/none.json", "materials/broken.json", "textures/none.png"})
    EXPECT_TRUE(capture.Contains(path)) << path;
  EXPECT_TRUE(capture.Contains("Colour"));
  EXPECT_GT(ghost->GetComponent<MeshFilter>()->SharedMesh()->VertexCount(), 0u);
  auto standIns = ghost->GetComponent<MeshRenderer>()->SharedMaterials();
  EXPECT_EQ(standIns[0]->BaseColor, Color(1, 0, 1, 1));
  EXPECT_EQ(standIns[1]->BaseColor, Color(1, 0, 1, 1));
  // Only the texture is missing in this slot. The inline material itself loads, and the magenta
  // pixel takes the texture's place.
  ASSERT_NE(standIns[2]->MainTexture, nullptr);
  EXPECT_EQ(standIns[2]->MainTexture->GetPixel(0, 0), Color(1, 0, 1, 1));
}

class ParticleSystemTest : public NullRenderTest {
 protected:
  // Returns the system on an inactive object. The caller sets the fields first and then activates
  // the object itself; activating a parent does not switch on a child made here.
  ParticleSystem* MakeSystem(const std::string& name, Transform* parent = nullptr) {
    GameObject* object = GameObject::Create(name, parent);
    object->SetActive(false);  // set up before it plays on enable
    auto* system = object->AddComponent<ParticleSystem>();
    return system;
  }
};

TEST_F(ParticleSystemTest, SingleParticlesTakeTheirStartValues) {
  ParticleSystem* system = MakeSystem("Dust");
  // Without this, activation would play the effect and its particles would mix with the ones
  // emitted by hand.
  system->PlayOnAwake = false;
  system->StartSize = 2.0f;
  system->StartLifetime = 3.0f;
  system->GetGameObject().SetActive(true);
  EXPECT_EQ(system->ParticleCount(), 0);

  system->Emit(EmitParams{Vec3(1, 2, 3), Vec3(0, 0, 4), 0.5f, 1.0f, Color(1, 0, 0, 1)});
  // An explicit 0 is a value and not a gap: it does not fall back to StartLifetime as std::nullopt
  // does.
  system->Emit(EmitParams{Vec3(0), Vec3(0), std::nullopt, 0.0f, std::nullopt});  // lifetime 0: never shown
  ASSERT_EQ(system->ParticleCount(), 1);
  // Used only up to the next Emit, which may move the stored particles; the later checks fetch
  // front() again.
  const auto& p = system->Particles().front();
  EXPECT_EQ(p.Position, Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(p.StartSize, 0.5f);
  EXPECT_EQ(p.StartColor, Color(1, 0, 0, 1));
  system->Emit(EmitParams{Vec3(0), Vec3(0), std::nullopt, std::nullopt, std::nullopt});
  EXPECT_FLOAT_EQ(system->Particles().back().StartSize, 2.0f) << "what is left out comes from the settings";
  EXPECT_FLOAT_EQ(system->Particles().back().Lifetime, 3.0f);

  system->Simulate(0.5f);
  // Half a second at 4 m/s adds 2 to the starting z of 3, giving 5.
  EXPECT_NEAR(system->Particles().front().Position.z, 3.0f + 4.0f * 0.5f, 1e-4f);
  // The total is now 1.1 s, past the first particle's lifetime of 1 s but well within the second
  // one's 3 s.
  system->Simulate(0.6f);
  EXPECT_EQ(system->ParticleCount(), 1) << "the one-second particle is gone";
  EXPECT_FALSE(system->IsPlaying()) << "emitting particles by hand does not play the effect";
}

TEST_F(ParticleSystemTest, PlayBurstsWithItsChildrenAndLoops) {
  ParticleSystem* parent = MakeSystem("Impact");
  parent->PlayOnAwake = false;
  // Each entry is a time within the cycle and a count: 10 at the start and 4 at half a second.
  parent->Bursts = {{0.0f, 10}, {0.5f, 4}};
  parent->Duration = 1.0f;
  // Long enough that no particle dies during the test, which lets the counts below simply add up.
  parent->StartLifetime = 5.0f;
  ParticleSystem* child = MakeSystem("Sparks", &parent->GetTransform());
  child->PlayOnAwake = false;
  child->Bursts = {{0.0f, 3}};
  child->StartLifetime = 5.0f;
  child->GetGameObject().SetActive(true);
  parent->GetGameObject().SetActive(true);

  // Called without arguments, Play also starts the child, whose own burst shows at once.
  parent->Play();
  EXPECT_TRUE(parent->IsPlaying());
  EXPECT_EQ(parent->ParticleCount(), 10) << "a burst at 0 shows in the frame that played it";
  EXPECT_EQ(child->ParticleCount(), 3);
  engine.RunFor(0.6, 0.05);
  // At 0.6 s the burst at 0.5 s has fired too: 10 + 4.
  EXPECT_EQ(parent->ParticleCount(), 14);
  engine.RunFor(0.6, 0.05);
  // At 1.2 s the cycle of 1 s is over, yet the oldest particles are only 1.2 s into their 5 s.
  EXPECT_FALSE(parent->IsEmitting()) << "a single cycle ends after Duration";
  EXPECT_EQ(parent->ParticleCount(), 14);
  EXPECT_TRUE(parent->IsPlaying()) << "still playing while its particles live";

  parent->Looping = true;
  parent->Play(false);
  // Play begins again at time 0. In 2.2 s, cycles start at 0, 1 and 2 and the second burst fires
  // at 0.5 and 1.5, but not yet at 2.5. With the 14 survivors, at most 3.4 s old, that makes 14 +
  // 30 + 8 = 52.
  engine.RunFor(2.2, 0.05);
  EXPECT_EQ(parent->ParticleCount(), 14 + 3 * 10 + 2 * 4) << "three cycles have started";
  // The two flags together reach the child and remove living particles at once, so nothing is left
  // to keep the effect playing.
  parent->Stop(true, true);
  EXPECT_EQ(parent->ParticleCount(), 0);
  EXPECT_EQ(child->ParticleCount(), 0);
  EXPECT_FALSE(parent->IsPlaying());
}

TEST_F(ParticleSystemTest, ParticlesFallAgeAndRespectTheCap) {
  ParticleSystem* system = MakeSystem("Smoke");
  system->PlayOnAwake = false;
  system->GravityModifier = 0.5f;
  system->MaxParticles = 5;
  system->StartLifetime = 2.0f;
  // With no starting speed, the velocity checked below comes from gravity alone.
  system->StartSpeed = 0.0f;
  // Both curves run over the fraction of life used, not over seconds: size grows from 1 to 3 times
  // and alpha falls from 1 to 0.
  system->SizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 3);
  system->ColorOverLifetime = ColorGradient({{0.0f, Color(1)}, {1.0f, Color(1, 1, 1, 0)}});
  system->GetGameObject().SetActive(true);
  system->Emit(8);
  // Eight are asked for and MaxParticles lets five in; the surplus is dropped.
  EXPECT_EQ(system->ParticleCount(), 5);
  system->Simulate(1.0f);
  // One second at half gravity: 9.81 x 0.5 = 4.905 m/s downward.
  EXPECT_NEAR(system->Particles().front().Velocity.y, -9.81f * 0.5f, 1e-4f);
  std::vector<ParticleQuad> quads;
  system->BuildQuads(quads);
  ASSERT_EQ(quads.size(), 5u);
  // One second of a two-second life is 0.5, where the size curve gives 2 and the alpha is 0.5.
  EXPECT_NEAR(quads[0].Size, 2.0f, 1e-4f) << "halfway through life: twice the start size";
  EXPECT_NEAR(quads[0].QuadColor.w, 0.5f, 1e-4f);

  // The render system hands them to the device.
  MakeCamera("Eye", Vec3(0, 0, -5), Vec3(0, 0, 1));
  Frame();
  // The frame adds only 1/60 s to an age of 1 s, so all five particles are still alive when
  // counted.
  EXPECT_EQ(render.Device().Stats().Particles, 5);
}

TEST_F(ParticleSystemTest, LocalSimulationFollowsTheObject) {
  ParticleSystem* system = MakeSystem("Exhaust");
  system->PlayOnAwake = false;
  system->Simulation = SimulationSpace::Local;
  system->StartSpeed = 0.0f;
  system->GetGameObject().SetActive(true);
  system->Emit(1);
  // Moved after the emission and without a simulation step, so the shift must come from BuildQuads
  // applying the object's current transform. A particle kept in world space would still be at the
  // origin.
  system->GetTransform().SetPosition(Vec3(5, 0, 0));
  std::vector<ParticleQuad> quads;
  system->BuildQuads(quads);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(glm::distance(quads[0].Position, Vec3(5, 0, 0)), 0.0f, 1e-5f);
}

class TrailRendererTest : public NullRenderTest {};

TEST_F(TrailRendererTest, PointsStayInTheWorldAndFadeAfterTheirTime) {
  GameObject* object = GameObject::Create("Marker");
  auto* trail = object->AddComponent<TrailRenderer>();
  trail->Time = 1.0f;
  // Far below the 1 m step, so each frame of the loop lays a point.
  trail->MinVertexDistance = 0.1f;
  // Moves 1 m a frame along x for 30 frames of 0.05 s.
  for (int i = 0; i < 30; ++i) {
    object->GetTransform().SetPosition(Vec3(static_cast<float>(i), 0, 0));
    engine.Frame(0.05);
  }
  // Points laid in the last second only: 20 frames.
  EXPECT_EQ(trail->PositionCount(), 20);
  // Index 0 is the oldest point. The point at x = 9 was laid 20 frames before the end, is exactly
  // 1 s old and is gone; x = 10 is 0.95 s old and stays, which leaves 10 to 29.
  EXPECT_EQ(trail->GetPosition(0), Vec3(10, 0, 0));
  EXPECT_EQ(trail->GetPosition(19), Vec3(29, 0, 0));

  // Stopped, the object lays no points; the old ones run out.
  trail->Emitting = false;
  // A jump far beyond MinVertexDistance, so only the Emitting flag can be what prevents a new
  // point.
  object->GetTransform().SetPosition(Vec3(100, 0, 0));
  engine.Frame(0.05);
  EXPECT_EQ(trail->GetPosition(trail->PositionCount() - 1), Vec3(29, 0, 0));
  engine.RunFor(1.1, 0.05);
  EXPECT_EQ(trail->PositionCount(), 0);

  // Standing still lays one point; Clear removes everything.
  trail->Emitting = true;
  engine.RunFor(0.5, 0.05);
  // Ten frames on one spot: the first lays a point, the others are closer than MinVertexDistance.
  // Half a second is also too short for that point to expire.
  EXPECT_EQ(trail->PositionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(TrailRendererTest, RibbonFadesTowardTheOldEndAndReachesTheObject) {
  MakeCamera("Eye", Vec3(0, 10, -10), Vec3(0, -1, 1));
  GameObject* object = GameObject::Create("Marker");
  auto* trail = object->AddComponent<TrailRenderer>();
  trail->Time = 2.0f;
  trail->Width = 0.4f;
  // The ribbon's normal is taken from the object's up axis. The object is never rotated, so it is
  // (0, 1, 0) wherever the camera stands.
  trail->Alignment = TrailAlignment::TransformUp;
  for (int i = 0; i < 10; ++i) {
    object->GetTransform().SetPosition(Vec3(0, 0, static_cast<float>(i)));
    engine.Frame(0.1);
  }
  // Moved with no frame afterwards, so the last laid point is still at z = 9. BuildRibbon has to
  // add the object's current position itself, or the ribbon would trail half a metre behind.
  object->GetTransform().SetPosition(Vec3(0, 0, 9.5f));
  std::vector<RibbonPoint> points;
  Vec3 normal;
  ASSERT_TRUE(trail->BuildRibbon(points, normal));
  EXPECT_EQ(normal, Vec3(0, 1, 0));
  EXPECT_EQ(points.back().Position, Vec3(0, 0, 9.5f)) << "the newest end is at the object";
  // Alpha drops with age, so the front, which is the oldest end, is fainter than the back.
  EXPECT_LT(points.front().PointColor.w, points.back().PointColor.w);
  EXPECT_FLOAT_EQ(points.back().Width, 0.4f);
  Frame();
  // Ten points were laid over 1 s and live for 2 s, so all are still there; the end at the object
  // may add to them, hence a lower bound.
  EXPECT_GE(render.Device().Stats().RibbonPoints, 10);
}

}  // namespace
}  // namespace sk
