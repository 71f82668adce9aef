// Writing an inspector edit back into the template the object came from: the file stays valid
// JSON that loads, keeps its other content and key order, and a path out of the assets folder
// is refused with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/data/AssetPaths.h"
#include "engine/debug/Inspector.h"
#include "engine/debug/TemplateWriter.h"
#include "engine/physics/PhysicsWheel.h"
#include "tests/engine/debug/InspectorTestSupport.h"

namespace sk {
namespace {

using test::BuggyScene;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TemplateFile() { return AssetPaths::Root() + "/" + BuggyScene::TemplatePath; }

PhysicsWheel* WheelOf(GameObject& buggy, const char* name) {
  return buggy.GetTransform().Find(name)->GetGameObject().GetComponent<PhysicsWheel>();
}

TEST(TemplateWriterTest, AnEditedSpringIsWrittenIntoItsWheelsEntryAndTheNextInstanceRidesOnIt) {
  BuggyScene scene;
  GameObject* buggy = scene.Buggy();
  ASSERT_NE(buggy, nullptr);
  EXPECT_EQ(buggy->TemplatePath, BuggyScene::TemplatePath);
  PhysicsWheel* wheel = WheelOf(*buggy, "Wheel_FL");
  ASSERT_EQ(Inspector::SetField(*wheel, "SuspensionSpring", Json{{"Spring", 22500}}), "");

  const TemplateWriter::Result result = TemplateWriter::WriteField(*wheel, "SuspensionSpring");
  ASSERT_TRUE(result.Written) << result.Message;
  EXPECT_EQ(result.TemplatePath, BuggyScene::TemplatePath);

  // Valid JSON, the root's keys in their old order, the other wheels and components untouched.
  const std::string text = ReadAll(TemplateFile());
  const auto file = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto it = file.begin(); it != file.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "layer", "components", "children"}));
  EXPECT_EQ(file["components"][0]["Mass"], 1200);
  const auto& front = file["children"][0];
  EXPECT_EQ(front["name"], "Wheel_FL");
  EXPECT_EQ(front["components"][0]["SuspensionSpring"]["Spring"], 22500.0);
  EXPECT_EQ(front["components"][0]["Radius"], 0.35);  // a sibling field as it was written
  EXPECT_EQ(file["children"][1]["components"][0]["SuspensionSpring"]["Spring"], 40000);
  // Floats are written as the short numbers a person writes, not 0.30000001192092896.
  EXPECT_NE(text.find("\"TargetPosition\": 0.3\n"), std::string::npos) << text;

  // The running car is the same; a new instance reads the new file.
  GameObject* next = scene.Buggy(Vec3(5.0f, 1.0f, 0.0f));
  ASSERT_NE(next, nullptr);
  EXPECT_FLOAT_EQ(WheelOf(*next, "Wheel_FL")->SuspensionSpring.Spring, 22500.0f);
  EXPECT_FLOAT_EQ(WheelOf(*next, "Wheel_FR")->SuspensionSpring.Spring, 40000.0f);
}

TEST(TemplateWriterTest, AFieldOfAComponentTheTemplateDoesNotListAddsItsEntry) {
  BuggyScene scene;
  GameObject* buggy = scene.Buggy();
  ASSERT_NE(buggy, nullptr);
  GameObject& front = buggy->GetTransform().Find("Wheel_FR")->GetGameObject();
  auto* extra = front.AddComponent<BoxCollider>();  // added while running: not in the file
  ASSERT_EQ(Inspector::SetField(*extra, "Size", Json::array({0.5, 0.5, 0.5})), "");
  ASSERT_TRUE(TemplateWriter::WriteField(*extra, "Size").Written);

  const auto file = nlohmann::ordered_json::parse(ReadAll(TemplateFile()));
  const auto& components = file["children"][1]["components"];
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0]["type"], "PhysicsWheel");
  EXPECT_EQ(components[1], (nlohmann::ordered_json{{"type", "BoxCollider"}, {"Size", {0.5, 0.5, 0.5}}}));
}

TEST(TemplateWriterTest, WhatCannotBeWrittenBackIsRefusedAndNoFileChanges) {
  BuggyScene scene;
  GameObject* buggy = scene.Buggy();
  ASSERT_NE(buggy, nullptr);
  // A file just outside the assets folder that a path might try to reach (named after the
  // folder: tests run side by side).
  const std::filesystem::path root(AssetPaths::Root());
  const std::string outsideName = root.filename().string() + "-outside.json";
  const std::filesystem::path outside = root.parent_path() / outsideName;
  std::ofstream(outside) << test::BuggyTemplate();
  const std::string outsideBefore = ReadAll(outside.string());
  std::filesystem::create_directory_symlink(root.parent_path(), root / "up");
  const std::string before = ReadAll(TemplateFile());

  GameObject* loose = GameObject::Create("Loose");  // made in code, from no template
  loose->AddComponent<PhysicsWheel>();
  GameObject* added = GameObject::Create("Added", &buggy->GetTransform());  // not in the file
  added->AddComponent<PhysicsWheel>();

  struct Case {
    const char* What;
    std::function<TemplateWriter::Result()> Write;
    const char* Refusal;
  };
  const Case cases[] = {
      {"climbing out of the folder",
       [&] { return TemplateWriter::WriteValue("../" + outsideName, {}, "Rigidbody", "Mass", 1.0); }, "assets folder"},
      {"an absolute path", [&] { return TemplateWriter::WriteValue(outside.string(), {}, "Rigidbody", "Mass", 1.0); },
       "assets folder"},
      {"a link out of the folder",
       [&] { return TemplateWriter::WriteValue("up/" + outsideName, {}, "Rigidbody", "Mass", 1.0); }, "assets folder"},
      {"an object from no template",
       [&] { return TemplateWriter::WriteField(*loose->GetComponent<PhysicsWheel>(), "Radius"); }, "not made from"},
      {"an object the template does not hold",
       [&] { return TemplateWriter::WriteField(*added->GetComponent<PhysicsWheel>(), "Radius"); }, "no object"},
      {"a field the component does not have",
       [&] { return TemplateWriter::WriteField(*WheelOf(*buggy, "Wheel_FL"), "Grip"); }, "no field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TemplateWriter::Result result = c.Write();
    EXPECT_FALSE(result.Written);
    EXPECT_NE(result.Message.find(c.Refusal), std::string::npos) << result.Message;
  }
  EXPECT_EQ(ReadAll(TemplateFile()), before);
  EXPECT_EQ(ReadAll(outside.string()), outsideBefore);
  std::filesystem::remove(outside);
}

}  // namespace
}  // namespace sk
