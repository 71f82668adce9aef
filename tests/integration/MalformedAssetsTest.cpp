// The game's own data, broken one value at a time: every case is a copy of the real assets
// folder with one change, loaded as the game loads it. A bad file must fail with an error that
// names the file, the object and the field, and must never crash, hang or put NaN into the
// world. The fuzzer finds new cases; the ones worth keeping land here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/JsonFile.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/input/InputMap.h"
#include "engine/scene/Engine.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A copy of the game's assets folder, made current while it lives.
class AssetsCopy {
 public:
  // Saves the current root in `original_` before `SetRoot` replaces it, so that the destructor can
  // put it back. The copy is made before the root moves to it.
  AssetsCopy() : original_(sk::AssetPaths::Root()) {
    // `mkdtemp` writes the generated name over the X's, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/skidline-malformed-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::copy(original_, root_, fs::copy_options::recursive);
    sk::AssetPaths::SetRoot(root_.string());
    // Drops assets cached under the previous root, so that the next load reads the copy with its
    // broken value.
    sk::Resources::Clear();
  }
  // Undoes the constructor: the cache is emptied first, so nothing read from the broken copy stays
  // behind for the next case, then the old root returns and the folder is deleted.
  ~AssetsCopy() {
    sk::Resources::Clear();
    sk::AssetPaths::SetRoot(original_);
    fs::remove_all(root_);
  }
  // Two owners of one folder would both delete it and both reset the root, hence no copying.
  AssetsCopy(const AssetsCopy&) = delete;
  AssetsCopy& operator=(const AssetsCopy&) = delete;

  fs::path Path(const std::string& relative) const { return root_ / relative; }
  // Throws if the file is not valid JSON, so `Edit` can only change files that still parse. Cases
  // that need broken text go through `Write` instead.
  Json Read(const std::string& relative) const { return Json::parse(std::ifstream(Path(relative))); }
  // Creates parent folders as needed, so a case can add new files as well as replace old ones. The
  // temporary stream closes at the end of its statement, so the text is on disk before the loader
  // runs.
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories(Path(relative).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << text;
  }
  void WriteJson(const std::string& relative, const Json& json) const { Write(relative, json.dump(1)); }
  // Changes one file's JSON in place.
  void Edit(const std::string& relative, const std::function<void(Json&)>& change) const {
    // If `change` throws, because the fixture lacks what it looks for, the file is left as it was
    // and the exception fails the test.
    Json json = Read(relative);
    change(json);
    WriteJson(relative, json);
  }
  // The file of a scene of the build list, by name.
  std::string ScenePath(const std::string& name) const {
    // Reads the copy's build list on each call and returns a path relative to the assets root. An
    // entry whose name is not a text makes `value` throw, so cases that spoil the names in
    // build.json are loaded through `Load::BuildList`, which does not come here.
    const Json list = Read("build.json");
    for (const Json& entry : list["scenes"])
      if (entry.value("name", "") == name) return entry["path"];
    ADD_FAILURE() << "no scene " << name << " in the build list";
    return {};
  }

 private:
  std::string original_;
  fs::path root_;
};

// The object at a path of names ("Car_0", "SportsCar/Wheel_FL") in a scene file's objects or
// below a template's root.
Json& ObjectAt(Json& file, const std::string& path) {
  // A scene file holds its objects in a list, while a template file is itself the root object.
  // `level` is the list to search next and `found` the object reached so far; at the top of the
  // loop exactly one of them is set.
  Json* level = file.contains("objects") ? &file["objects"] : nullptr;
  Json* found = file.contains("objects") ? nullptr : &file;
  size_t start = 0;
  // The first name of a template path is skipped without being compared. "SportsCar/Wheel_FL"
  // starts at index 10, on the wheel's name; "SportsCar" alone starts at its end, so the loop
  // never runs and the root is returned.
  if (!level) start = path.find('/') == std::string::npos ? path.size() : path.find('/') + 1;  // the root's own name
  while (start < path.size()) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? path.size() : slash + 1;
    // A missing "children" is created here as null, which iterates as empty, so the search ends in
    // the exception below.
    if (!level) level = &(*found)["children"];
    found = nullptr;
    // The loop runs to the end, so among siblings of the same name the last one is taken.
    for (Json& object : *level)
      if (object.value("name", "") == name) found = &object;
    if (!found) throw std::runtime_error("no object " + name + " in the fixture");
    // Makes the next round go down into the children of the object just found.
    level = nullptr;
  }
  return *found;
}

// Returns a reference to the first component of that type, inside the caller's JSON, so assigning
// through it changes the document that `Edit` writes back.
Json& ComponentOf(Json& object, const std::string& type) {
  for (Json& component : object["components"])
    if (component.value("type", "") == type) return component;
  throw std::runtime_error("no component " + type + " in the fixture");
}

// Sets one field of one component: the most common way data goes bad.
std::function<void(const AssetsCopy&)> SetField(std::string file, std::string object, std::string type,
                                                std::string field, Json value) {
  // Captures by value, because the returned function runs long after the arguments of `SetField`
  // are gone. The inner lambda may capture by reference, since `Edit` calls it at once.
  return [=](const AssetsCopy& assets) {
    assets.Edit(file, [&](Json& json) {
      // An empty `object` means the top of the file and an empty `type` the object itself. The
      // asphalt case passes both empty to reach a field that lies directly in a data file.
      Json& target = object.empty() ? json : ObjectAt(json, object);
      (type.empty() ? target : ComponentOf(target, type))[field] = value;
    });
  };
}

// The loader a case is run through; it has to be one that reads the file the case breaks.
enum class Load { TestTrack, BuildList, InputMap, Settings };

struct Case {
  const char* What;
  // Runs on a fresh copy, after the root has moved to it and before anything is loaded.
  std::function<void(const AssetsCopy&)> Break;
  Load How;
  std::vector<std::string> Fragments;  // each appears in the error
};

// A name to look up in the build list, unlike `SportsCar` below, which is a path under the assets
// root.
const std::string Track = "test_track";
const char* const SportsCar = "templates/cars/SportsCar.json";

// `Nested(3)` gives "[[[]]]": well-formed JSON whose one fault is its depth.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::vector<Case> Cases() {
  // A double reaches about 1.8e308 and a float about 3.4e38, so this value parses and is refused
  // later, when it is read into a field.
  const Json huge = Json::parse("1e300");  // a double, beyond every float field
  return {
      // Numbers JSON can write but the game cannot hold, and names of the wrong kind.
      {"a number beyond double in a scene",
       [](const AssetsCopy& a) {
         const std::string path = a.ScenePath(Track);
         std::ifstream in(a.Path(path));
         std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         // Edited as text because the JSON library refuses to parse 1e400, so no `Json` value
         // could carry it. The 9 is the length of "objects" with its two quotes, and the key is
         // put back after the new one.
         text.replace(text.find("\"objects\""), 9, "\"far\": 1e400, \"objects\"");
         a.Write(path, text);
       },
       Load::TestTrack,
       {"malformed JSON", "1e400"}},
      {"a number beyond float in a car",
       SetField(SportsCar, "SportsCar", "Rigidbody", "Mass", huge),
       Load::TestTrack,
       {"Car_0", "Rigidbody.Mass", "out of range"}},
      {"a scene name that is a number",
       [](const AssetsCopy& a) { a.Edit(a.ScenePath(Track), [](Json& j) { j["name"] = 7; }); },
       Load::TestTrack,
       {"name: expected a text"}},
      {"an object name that is a number",
       [](const AssetsCopy& a) { a.Edit(a.ScenePath(Track), [](Json& j) { ObjectAt(j, "Sun")["name"] = 12; }); },
       Load::TestTrack,
       {"name: expected a text, got a whole number"}},
      {"a component type that is a number",
       [](const AssetsCopy& a) {
         a.Edit(a.ScenePath(Track), [](Json& j) { ObjectAt(j, "Sun")["components"][0]["type"] = 3; });
       },
       Load::TestTrack,
       {"Sun: components[0]: a component is"}},
      {"a template path that is a number",
       [](const AssetsCopy& a) { a.Edit(a.ScenePath(Track), [](Json& j) { ObjectAt(j, "Car_0")["template"] = 5; }); },
       Load::TestTrack,
       {"Car_0", "template"}},
      {"a scene name in the build list that is a number",
       [](const AssetsCopy& a) { a.Edit("build.json", [](Json& j) { j["scenes"][0]["name"] = 0; }); },
       Load::BuildList,
       {"build.json: scenes[0]: name"}},
      {"an axis name in the input map that is a number",
       [](const AssetsCopy& a) { a.Edit("resources/input.json", [](Json& j) { j["Axes"][0]["Name"] = 1; }); },
       Load::InputMap,
       {"resources/input.json"}},

      // Values that would put NaN or worse into the physics.
      {"a negative mass",
       SetField(SportsCar, "SportsCar", "Rigidbody", "Mass", -1200),
       Load::TestTrack,
       {"scenes/", "Car_0: Rigidbody.Mass: -1200 is outside the field's range"}},
      {"an infinite mass",
       SetField(SportsCar, "SportsCar", "Rigidbody", "Mass", "inf"),
       Load::TestTrack,
       {"Rigidbody.Mass: inf is outside"}},
      {"a negative drag",
       SetField(SportsCar, "SportsCar", "Rigidbody", "Drag", -1),
       Load::TestTrack,
       {"Rigidbody.Drag"}},
      {"a wheel of radius 0",
       SetField(SportsCar, "SportsCar/Wheel_FL", "PhysicsWheel", "Radius", 0),
       Load::TestTrack,
       {"Car_0/Wheel_FL: PhysicsWheel.Radius: 0 is outside"}},
      {"a wheel of negative mass",
       SetField(SportsCar, "SportsCar/Wheel_RR", "PhysicsWheel", "Mass", -20),
       Load::TestTrack,
       {"Wheel_RR: PhysicsWheel.Mass"}},
      {"a negative suspension travel",
       SetField(SportsCar, "SportsCar/Wheel_FR", "PhysicsWheel", "SuspensionDistance", -0.2),
       Load::TestTrack,
       {"PhysicsWheel.SuspensionDistance"}},
      {"a negative suspension spring",
       SetField(SportsCar, "SportsCar/Wheel_FR", "PhysicsWheel", "SuspensionSpring",
                Json{{"Spring", -35000}, {"Damper", 4500}, {"TargetPosition", 0.5}}),
       Load::TestTrack,
       {"PhysicsWheel.SuspensionSpring.Spring"}},
      {"a friction curve of negative stiffness",
       SetField(SportsCar, "SportsCar/Wheel_FR", "PhysicsWheel", "ForwardFriction",
                Json{{"ExtremumSlip", 0.2},
                     {"ExtremumValue", 1},
                     {"AsymptoteSlip", 0.5},
                     {"AsymptoteValue", 0.75},
                     {"Stiffness", -1}}),
       Load::TestTrack,
       {"PhysicsWheel.ForwardFriction.Stiffness"}},
      {"a negative ground stiffness",
       SetField("data/grounds/asphalt.json", "", "", "WheelStiffness", -1),
       Load::TestTrack,
       {"data/grounds/asphalt.json: WheelStiffness: -1 is outside"}},
      {"a negative brake torque",
       SetField(SportsCar, "SportsCar/Wheel_RL", "Wheel", "MaxBrakeTorque", -500),
       Load::TestTrack,
       {"Wheel.MaxBrakeTorque"}},
      {"a box collider of negative size",
       SetField(SportsCar, "SportsCar/Body", "BoxCollider", "Size", {1, -1, 4}),
       Load::TestTrack,
       {"Car_0/Body: BoxCollider.Size"}},
      {"a negative scale",
       [](const AssetsCopy& a) {
         a.Edit(a.ScenePath(Track), [](Json& j) { ObjectAt(j, "StartPad")["scale"] = {1, -1, 1}; });
       },
       Load::TestTrack,
       {"StartPad: scale: -1 is outside"}},
      {"a zero scale",
       [](const AssetsCopy& a) {
         a.Edit(a.ScenePath(Track), [](Json& j) { ObjectAt(j, "StartPad")["scale"] = {0, 1, 1}; });
       },
       Load::TestTrack,
       {"StartPad: scale: 0 is outside"}},
      {"a gear ratio of zero",
       [](const AssetsCopy& a) {
         a.Edit(SportsCar, [](Json& j) {
           Json& car = ComponentOf(j, "CarController");
           // Without this check, `operator[]` would quietly create the block, and the case would
           // no longer test the car's real gearbox.
           if (!car.contains("Gearbox")) throw std::runtime_error("the car has no gearbox block");
           car["Gearbox"]["GearsRatio"] = {3.2, 0, 1.4};
         });
       },
       Load::TestTrack,
       {"Car_0: CarController.Gearbox.GearsRatio[1]: 0 is outside"}},
      {"a curve key at a time that is infinite",
       [](const AssetsCopy& a) {
         a.Edit(SportsCar, [](Json& j) {
           Json& car = ComponentOf(j, "CarController");
           if (!car.contains("Engine")) throw std::runtime_error("the car has no engine block");
           // JSON has no literal for infinity, so it is written as a text. The mass field above
           // reads "inf" as a number and reports its range; a curve key is expected to refuse the
           // text itself.
           car["Engine"]["MotorTorqueFromRpmCurve"] = {{0, 0.5}, {"inf", 1}};
         });
       },
       Load::TestTrack,
       {"CarController.Engine.MotorTorqueFromRpmCurve", "expected a number in a curve key"}},

      // Sizes that would hang the load or eat the memory.
      {"a mesh of 100,000 subdivisions",
       [](const AssetsCopy& a) {
         a.Edit(a.ScenePath(Track), [](Json& j) {
           ComponentOf(ObjectAt(j, "StartPad"), "MeshFilter")["Mesh"] = {{"Primitive", "Box"},
                                                                         {"Subdivisions", 100000}};
         });
       },
       Load::TestTrack,
       {"StartPad: MeshFilter.Mesh.Subdivisions: 100000 is outside"}},
      {"a terrain of a million heights a side",
       [](const AssetsCopy& a) {
         // A million a side would mean 10^12 heights, so the size has to be refused before memory
         // is asked for.
         a.Edit(a.ScenePath(Track),
                [](Json& j) { ComponentOf(ObjectAt(j, "Grass"), "Terrain")["HeightmapResolution"] = 1000000; });
       },
       Load::TestTrack,
       {"Grass: Terrain.HeightmapResolution"}},
      {"an AI waypoint 1e8 m away",
       [](const AssetsCopy& a) {
         a.Edit(a.ScenePath(Track), [](Json& j) {
           Json& route = ObjectAt(j, "RaceRoute");
           if (!route.contains("children") || route["children"].empty()) throw std::runtime_error("no waypoints");
           route["children"][0]["position"] = {1e8, 0, 0};
         });
       },
       Load::TestTrack,
       {"RaceRoute/", "position: 100000000 is outside"}},
      {"children nested 20,000 deep",
       [](const AssetsCopy& a) {
         // Written as text because dumping a `Json` value this deep would itself recurse 20,000
         // levels. Each "]}" closes one child, and the last one closes the scene.
         std::string text = "{\"name\": \"deep\", \"objects\": [";
         for (int i = 0; i < 20000; ++i) text += "{\"name\": \"n\", \"children\": [";
         for (int i = 0; i < 20000; ++i) text += "]}";
         a.Write(a.ScenePath(Track), text + "]}");
       },
       Load::TestTrack,
       {"nested more than"}},
      {"a scene file that is a folder",
       [](const AssetsCopy& a) {
         const fs::path file = a.Path(a.ScenePath(Track));
         // The file has to go first, as a folder cannot be created over it.
         fs::remove(file);
         fs::create_directories(file);
       },
       Load::TestTrack,
       {"not a regular file"}},
      {"a list deeper than any data",
       [](const AssetsCopy& a) { a.Write("data/ai/RaceAI.json", Nested(5000)); },
       Load::TestTrack,
       {"data/ai/RaceAI.json", "nested more than"}},

      // References that loop.
      {"a data asset naming itself",
       [](const AssetsCopy& a) {
         a.Edit("resources/Settings.json", [](Json& j) { j["GameSettings"] = {{"asset", "resources/Settings.json"}}; });
       },
       Load::Settings,
       {"resources/Settings.json: the data asset points back at itself"}},
      {"a template that is its own template",
       [](const AssetsCopy& a) { a.Edit(SportsCar, [](Json& j) { j["template"] = SportsCar; }); },
       Load::TestTrack,
       {"templates/cars/SportsCar.json", "includes itself"}},
      {"a template cycle through overrides",
       [](const AssetsCopy& a) {
         // The two templates include each other, and the scene enters at B, so the chain runs B,
         // A, B. Overrides sit at each step to show that they do not hide the loop.
         a.Write("templates/LoopA.json",
                 R"({"name": "A", "children": [{"template": "templates/LoopB.json"}], "overrides": {}})");
         a.Write(
             "templates/LoopB.json",
             R"({"name": "B", "children": [{"template": "templates/LoopA.json", "overrides": {"B": {"tag": "x"}}}]})");
         a.Edit(a.ScenePath(Track), [](Json& j) {
           j["objects"].push_back({{"template", "templates/LoopB.json"}, {"overrides", {{"A/B", {{"tag", "y"}}}}}});
         });
       },
       Load::TestTrack,
       {"includes itself"}},

      // The build list.
      {"two scenes of the same name",
       [](const AssetsCopy& a) { a.Edit("build.json", [](Json& j) { j["scenes"].push_back(j["scenes"][0]); }); },
       Load::BuildList,
       {"build.json", "is already the name of another scene"}},

      // Paths that lead out of the assets folder.
      {"a template through a link out of the folder",
       [](const AssetsCopy& a) {
         // The target lies beside the copy, in the temporary folder, with the process id in its
         // name to keep parallel runs apart. The link's own path has no "..", so it can be refused
         // only by following where it leads.
         const fs::path outside = a.Path("..") / ("skidline-outside-" + std::to_string(::getpid()) + ".json");
         std::ofstream(outside) << R"({"name": "Secret"})";
         fs::create_symlink(outside, a.Path("templates/Linked.json"));
         a.Edit(a.ScenePath(Track), [](Json& j) { j["objects"].push_back({{"template", "templates/Linked.json"}}); });
       },
       Load::TestTrack,
       {"templates/Linked.json", "not a path inside the assets folder"}},
      {"a template path that climbs out",
       [](const AssetsCopy& a) {
         a.Edit(a.ScenePath(Track), [](Json& j) { j["objects"].push_back({{"template", "../../etc/passwd"}}); });
       },
       Load::TestTrack,
       {"../../etc/passwd: not a path inside the assets folder"}},
  };
}

class MalformedAssets : public ::testing::Test {
 protected:
  // Built before the test body, so whatever objects it holds are already in `liveBefore`.
  sk::Engine engine;
};

TEST_F(MalformedAssets, EveryBrokenFileFailsWithItsFileObjectAndFieldAndBuildsNothing) {
  const size_t liveBefore = sk::Object::LiveCount();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.What);
    {
      // Declared first and so destroyed last in this block, after the log capture.
      AssetsCopy assets;
      c.Break(assets);
      // Starts after the break, so the capture holds what the load logs and nothing from preparing
      // the case.
      sk::LogCapture capture;
      std::string error;
      bool loaded = false;
      switch (c.How) {
        case Load::TestTrack: {
          sk::PreparedObjects prepared;
          std::string name;
          loaded = sk::SceneLoader::PrepareScene(assets.ScenePath(Track), prepared, name, error);
          // A failed load must hand back an empty list, not the objects it had built before it met
          // the bad value.
          EXPECT_TRUE(loaded || prepared.Objects.empty());
          break;
        }
        case Load::BuildList: {
          sk::SceneManager scenes;
          loaded = scenes.LoadBuildList();
          break;
        }
        case Load::InputMap: {
          // `Load` returns a map and no success flag, so a logged error is what counts as failure
          // here.
          const sk::InputMap map = sk::InputMap::Load();
          loaded = capture.Errors().empty();
          break;
        }
        case Load::Settings:
          loaded = sk::Resources::LoadDataAsset("resources/Settings.json") != nullptr;
          break;
      }
      EXPECT_FALSE(loaded);
      // Some loaders fill `error` and others only log, so both are joined, and a fragment may come
      // from either.
      for (const std::string& line : capture.Errors()) error += "\n" + line;
      for (const std::string& fragment : c.Fragments) EXPECT_NE(error.find(fragment), std::string::npos) << error;
    }  // the copy goes, and with it every asset it cached
    // The baseline is taken once for the whole list, so objects leaked by one case also fail those
    // after it; look at the first trace that fails.
    EXPECT_EQ(sk::Object::LiveCount(), liveBefore);
  }
}

// The unbroken copy loads: the cases above fail for their one change, not for the copy.
TEST_F(MalformedAssets, TheUnbrokenCopyLoads) {
  // Comes before `prepared`, so the prepared objects are destroyed while the copy and its cached
  // assets still exist.
  AssetsCopy assets;
  sk::PreparedObjects prepared;
  std::string name, error;
  EXPECT_TRUE(sk::SceneLoader::PrepareScene(assets.ScenePath(Track), prepared, name, error)) << error;
  sk::SceneManager scenes;
  EXPECT_TRUE(scenes.LoadBuildList());
}

}  // namespace
