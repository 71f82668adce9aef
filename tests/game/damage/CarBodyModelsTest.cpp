// The cars' bodies are generated from their numbers (assets/data/bodies): the checked-in models
// must be what the generator makes of those numbers today, and a car built from its template
// must be a dentable body of few renderers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/LightObject.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, for an exact comparison. A file that cannot be
// opened reads as an empty string, so the caller checks that it exists first.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const fs::path Assets = SKIDLINE_ASSET_DIR;

}  // namespace

// Runs the real generator on every body file into a scratch folder, then compares each file it
// wrote, byte by byte, with the one at the same relative path in the assets.
TEST(CarBodyModelsTest, TheCheckedInModelsAreWhatTheGeneratorMakesOfTheBodyFiles) {
  // mkdtemp overwrites the six X's in place, so this must be a writable array and not a pointer to
  // a literal.
  char pattern[] = "/tmp/skidline-bodies-XXXXXX";
  const fs::path out = mkdtemp(pattern);
  // The output goes to the scratch folder, so a run of the test leaves the checked-in models
  // untouched.
  std::string command = std::string(SKIDLINE_CARBODY_BINARY) + " --assets " + out.string();
  int bodies = 0;
  for (const auto& entry : fs::directory_iterator(Assets / "data" / "bodies")) {
    command += " " + entry.path().string();
    ++bodies;
  }
  // Without any body file there would be nothing to generate or compare.
  ASSERT_GT(bodies, 0);
  ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), out);
    SCOPED_TRACE(relative.string());
    ASSERT_TRUE(fs::exists(Assets / relative)) << "generated but not checked in: run the car body tool";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole model files, as
    // EXPECT_EQ would.
    EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(Assets / relative)) << "stale: run the car body tool";
    ++compared;
  }
  // Guards against a generator that succeeds but writes little: four bodies, for example, need at
  // least 41 compared files.
  EXPECT_GT(compared, bodies * 10);
  fs::remove_all(out);
}

class CarBodyTemplateTest : public ::testing::TestWithParam<const char*> {
 protected:
  sk::Engine engine;
  // Declared after the engine because it is initialised from it; the physics module is thus in
  // place before the test builds a car.
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
};

// The parameter is the template's file name without its ending: "Pickup" loads
// templates/cars/Pickup.json.
TEST_P(CarBodyTemplateTest, ACarIsOneVertexRichShellWithSeparatePanelsGlassAndLights) {
  sk::GameObject* car = sk::SceneLoader::Instantiate(
      nlohmann::json{{"template", std::string("templates/cars/") + GetParam() + ".json"}}, "test");
  ASSERT_NE(car, nullptr);
  sk::Transform* shell = car->GetTransform().Find("Body/Model/Shell");
  ASSERT_NE(shell, nullptr);
  const sk::Mesh* mesh = shell->GetGameObject().GetComponent<sk::MeshFilter>()->SharedMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->VertexCount(), 3000u);
  // Validate returns a description of what is wrong, so an empty result means a sound mesh, and
  // the text doubles as the failure message.
  EXPECT_TRUE(mesh->Validate().empty()) << mesh->Validate();

  // One shell, its panels, windows, lights, steering wheel and four wheels: far fewer draws
  // than a body of boxes.
  const auto renderers = car->GetComponentsInChildren<sk::MeshRenderer>(true);
  EXPECT_LE(renderers.size(), 30u);
  std::vector<std::string> panels;
  for (const DetachableObject* panel : car->GetComponentsInChildren<DetachableObject>(true))
    panels.push_back(panel->GetGameObject().Name);
  // Each of these panels must be present by name; further detachable parts are allowed.
  for (const char* name : {"BumperF", "BumperR", "Bonnet", "DoorL", "DoorR", "Boot"})
    EXPECT_NE(std::find(panels.begin(), panels.end(), name), panels.end()) << name;
  // The search for GlassDO also returns the LightObjects, so the cast sorts them; otherwise lamps
  // would count as windows.
  int windows = 0, lights = 0;
  for (const GlassDO* glass : car->GetComponentsInChildren<GlassDO>(true))
    (dynamic_cast<const LightObject*>(glass) ? lights : windows)++;
  EXPECT_GE(windows, 3);
  EXPECT_GE(lights, 8);
}

// Every name runs as a test of its own, so a failure points to one car. A new car's template is
// covered once its name is added here.
INSTANTIATE_TEST_SUITE_P(Cars, CarBodyTemplateTest, ::testing::Values("SportsCar", "Pickup", "RallyHatch", "GTCoupe"));
