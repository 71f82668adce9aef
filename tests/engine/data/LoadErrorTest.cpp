// Data that cannot be used: every error names the file, the object path and the field, and a
// failed load leaves nothing behind.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Object.h"
#include "tests/engine/data/DataTestSupport.h"
#include "tests/engine/data/DataTestTypes.h"

using namespace sktest;

namespace {

// Feeds the scene loader one broken scene after another and checks both what the error says and
// that nothing survives the failure. Each entry of the table holds a whole scene file, usually
// wrapped by a helper around a single faulty component or key, and the pieces of text its error
// must contain. The main test writes the templates the entries refer to, records the object
// counts, then runs every entry through the same scene file. Building in place from a parsed
// description is checked separately, since it reports through the log and a null result instead of
// an error string.
struct BadScene {
  const char* Case;
  std::string Text;                    // the scene file scenes/bad.json
  std::vector<std::string> Fragments;  // all of them appear in the error
};

// A scene of one object Root with a child Child carrying `childComponents`.
std::string SceneWith(const std::string& childComponents, const std::string& childExtra = "") {
  // The extra text lands directly before the "components" key, so when it is not empty it must end
  // with a comma. An extra of "scale": [1, 1, -1], gives a Child with a name, that scale and then
  // its components. The second root, Fine, carries no component, which lets the reference cases
  // find an object but not the type they want.
  return R"({"name": "bad", "objects": [{"name": "Root", "children": [{"name": "Child", )" + childExtra +
         R"("components": [)" + childComponents + "]}]}, {\"name\": \"Fine\"}]}";
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its template cases depend on files the test writes beforehand: car.json, loop.json,
// ring_a.json and ring_b.json must exist, and none.json must not.
const std::vector<BadScene>& Cases() {
  static const std::vector<BadScene> cases = {
      {"malformed JSON",
       "{\"name\": \"bad\",\n  \"objects\": [ , ]\n}",
       {"scenes/bad.json:2:16: malformed JSON", "syntax error"}},
      {"not a scene", "[1, 2]", {"scenes/bad.json: a scene file is"}},
      {"unknown component type",
       SceneWith(R"({"type": "NoSuchComponent"})"),
       {"scenes/bad.json: Root/Child: components[0]: unknown component type \"NoSuchComponent\""}},
      {"component without type", SceneWith(R"({"Count": 1})"), {"Root/Child: components[0]: a component is"}},
      {"unknown field",
       SceneWith(R"({"type": "FieldsComponent", "Cuont": 1})"),
       {"scenes/bad.json: Root/Child: FieldsComponent.Cuont: unknown field of FieldsComponent"}},
      {"unknown object key",
       SceneWith(R"({"type": "LinkComponent"})", R"("colour": "red", )"),
       {"scenes/bad.json: Root/Child: colour: unknown key of an object"}},
      {"overrides without a template",
       SceneWith("", R"("overrides": {}, )"),
       {"Root/Child: overrides: only an instance of a template has overrides"}},
      {"text for a whole number",
       SceneWith(R"({"type": "FieldsComponent", "Count": "many"})"),
       {"Root/Child: FieldsComponent.Count: expected a whole number, got a text"}},
      {"fraction for a whole number",
       SceneWith(R"({"type": "FieldsComponent", "Count": 1.5})"),
       {"FieldsComponent.Count: expected a whole number, got a number"}},
      {"whole number out of range",
       SceneWith(R"({"type": "FieldsComponent", "Small": 300})"),
       {"Root/Child: FieldsComponent.Small: 300 is out of range"}},
      {"boolean for a number in a record in a list",
       SceneWith(R"({"type": "FieldsComponent", "Ratios": [{"Ratio": 1}, {"Ratio": true}]})"),
       {"Root/Child: FieldsComponent.Ratios[1].Ratio: expected a number, got a boolean"}},
      {"short vector",
       SceneWith(R"({"type": "FieldsComponent", "Offset": [1, 2]})"),
       {"FieldsComponent.Offset: expected an array of 3 numbers"}},
      {"quaternion with a text",
       SceneWith(R"({"type": "FieldsComponent", "Tilt": {"x": "a", "w": 1}})"),
       {"Root/Child: FieldsComponent.Tilt:", "expected a number"}},
      {"unknown enumeration name",
       SceneWith(R"({"type": "FieldsComponent", "Gear": "Sideways"})"),
       {"FieldsComponent.Gear: unknown value \"Sideways\""}},
      {"curve key of three numbers",
       SceneWith(R"({"type": "FieldsComponent", "Curve": [[0, 1, 2]]})"),
       {"FieldsComponent.Curve: a curve key is"}},
      {"reference to no object",
       SceneWith(R"({"type": "FieldsComponent", "Target": {"ref": "Root/Nobody"}})"),
       {"scenes/bad.json: Root/Child: FieldsComponent.Target: reference to nothing: no object at \"Root/Nobody\""}},
      {"reference to a missing component",
       SceneWith(R"({"type": "FieldsComponent", "Link": {"ref": "Fine", "component": "LinkComponent"}})"),
       {"Root/Child: FieldsComponent.Link: reference to nothing: \"Fine\" has no LinkComponent"}},
      {"reference to an object without the wanted type",
       SceneWith(R"({"type": "FieldsComponent", "Links": [{"ref": "Fine"}]})"),
       {"Root/Child: FieldsComponent.Links[0]: reference to nothing: \"Fine\" has no LinkComponent"}},
      {"reference of the wrong kind",
       SceneWith(R"({"type": "FieldsComponent", "Target": "Root"})"),
       {"FieldsComponent.Target: expected a reference"}},
      {"reference with a key of the copier",
       SceneWith(R"({"type": "FieldsComponent", "Target": {"live": ["x", 1]}})"),
       {"Root/Child: FieldsComponent.Target: a reference is {\"ref\": \"path\", \"component\": \"Type\"}, not "
        "\"live\""}},
      {"missing asset",
       SceneWith(R"({"type": "FieldsComponent", "Tuning": {"asset": "resources/Nope.json"}})"),
       {"Root/Child: FieldsComponent.Tuning: cannot load asset \"resources/Nope.json\""}},
      {"asset outside the assets folder",
       SceneWith(R"({"type": "FieldsComponent", "Tuning": {"asset": "../../etc/passwd"}})"),
       {"FieldsComponent.Tuning: cannot load asset"}},
      {"missing template",
       R"({"name": "bad", "objects": [{"template": "templates/none.json", "name": "Car"}]})",
       {"scenes/bad.json: Car: template: templates/none.json: cannot open file"}},
      {"override of no descendant",
       R"({"name": "bad", "objects": [{"template": "templates/car.json", "name": "Car", "overrides": {"Body/Wheel_RR": {"tag": "x"}}}]})",
       {"scenes/bad.json: Car: template: templates/car.json: overrides: no object \"Body/Wheel_RR\" in the template"}},
      {"template that holds itself",
       R"({"name": "bad", "objects": [{"template": "templates/loop.json"}]})",
       {"scenes/bad.json: Loop/Loop/", "templates nest too deep at \"templates/loop.json\""}},
      {"number beyond a float",
       SceneWith(R"({"type": "FieldsComponent", "Speed": 1e39})"),
       {"Root/Child: FieldsComponent.Speed: 1e+39 is out of range"}},
      {"number beyond a double",
       SceneWith(R"({"type": "FieldsComponent", "Precise": 1e400})"),
       {"scenes/bad.json", "malformed JSON", "1e400"}},
      {"enumeration number of no value",
       SceneWith(R"({"type": "FieldsComponent", "GearByNumber": 7})"),
       {"FieldsComponent.GearByNumber: 7 is no value of this enumeration"}},
      {"value below its range",
       SceneWith(R"({"type": "FieldsComponent", "Weight": 0})"),
       {"Root/Child: FieldsComponent.Weight: 0 is outside the field's range 0 < value <= 100"}},
      {"infinity where the range is closed",
       SceneWith(R"({"type": "FieldsComponent", "Weight": "inf"})"),
       {"FieldsComponent.Weight: inf is outside"}},
      {"list element outside its range",
       SceneWith(R"({"type": "FieldsComponent", "Spokes": [1, 2, 11]})"),
       {"FieldsComponent.Spokes[2]: 11 is outside the field's range 0 <= value <= 10"}},
      {"vector component outside its range",
       SceneWith(R"({"type": "FieldsComponent", "Extent": [1, -2, 1]})"),
       {"FieldsComponent.Extent: -2 is outside"}},
      {"curve key at an infinite time",
       SceneWith(R"({"type": "FieldsComponent", "Curve": [["inf", 1]]})"),
       {"FieldsComponent.Curve: expected a number in a curve key, got a text"}},
      {"position far off the world",
       SceneWith("", R"("position": [0, 2e5, 0], )"),
       {"Root/Child: position: 200000 is outside"}},
      {"negative scale", SceneWith("", R"("scale": [1, 1, -1], )"), {"Root/Child: scale: -1 is outside"}},
      {"name of the wrong kind", R"({"name": 5, "objects": []})", {"scenes/bad.json: name: expected a text"}},
      {"nesting past the limit",
       "{\"name\": \"deep\", \"objects\": " + std::string(200, '[') + std::string(200, ']') + "}",
       {"scenes/bad.json:1:", "nested more than 128 levels deep"}},
      {"template cycle through overrides",
       R"({"name": "bad", "objects": [{"template": "templates/ring_a.json", "overrides": {"B/A": {"tag": "x"}}}]})",
       {"includes itself"}},
      {"bad field in a template instance",
       R"({"name": "bad", "objects": [{"template": "templates/car.json", "name": "Car_7", "overrides": {"Body/Wheel_FL": {"components": [{"type": "LinkComponent", "Id": "one"}]}}}]})",
       {"scenes/bad.json: Car_7/Body/Wheel_FL: LinkComponent.Id: expected a whole number, got a text"}},
  };
  return cases;
}

}  // namespace

class LoadErrors : public DataTest {};

// Uses EXPECT instead of ASSERT throughout, so one failing case does not hide the ones after it;
// the trace names the case that failed.
TEST_F(LoadErrors, NameFileObjectAndFieldAndLeaveNothingBehind) {
  // The only wheel is Body/Wheel_FL, so an override of Body/Wheel_RR finds nothing. That wheel
  // already has a LinkComponent, so the case with the text Id reaches a component the template
  // itself defines.
  WriteAsset(
      "templates/car.json",
      R"({"name": "Car", "components": [{"type": "LinkComponent"}], "children": [{"name": "Body", "children": [{"name": "Wheel_FL", "components": [{"type": "LinkComponent"}]}]}]})");
  // Each expansion of this template asks for one more child of the same kind, so only a limit on
  // depth ends it. The error's object path therefore begins with Loop/Loop/.
  WriteAsset("templates/loop.json", R"({"name": "Loop", "children": [{"template": "templates/loop.json"}]})");
  // Two templates that name each other as children: only an override walks into the ring.
  WriteAsset("templates/ring_a.json", R"({"name": "A", "children": [{"template": "templates/ring_b.json"}]})");
  // The override path B/A starts in ring_a, steps to its child B from ring_b, and from there to
  // the child A, which is ring_a again. That return to a template already being read is what the
  // error calls including itself.
  WriteAsset("templates/ring_b.json", R"({"name": "B", "children": [{"template": "templates/ring_a.json"}]})");
  // With one object already in the scene, a failed load that wrongly emptied the scene would
  // change the counts as well as one that left something behind.
  sk::GameObject::Create("Existing");
  const size_t objectsBefore = engine.ActiveScene().ObjectCount();
  // The live count is compared besides the scene's own count, because it would also show an object
  // left alive outside the scene.
  const size_t liveBefore = sk::Object::LiveCount();

  for (const auto& bad : Cases()) {
    SCOPED_TRACE(bad.Case);
    // Each case overwrites the same file, so the loop relies on the loader reading it anew: text
    // kept from the previous case would give the previous error.
    WriteAsset("scenes/bad.json", bad.Text);
    // A fresh result per case, so that nothing from an earlier case can make the checks for
    // emptiness fail.
    sk::PreparedObjects prepared;
    std::string name, error;
    EXPECT_FALSE(sk::SceneLoader::PrepareScene("scenes/bad.json", prepared, name, error));
    // Each fragment is searched for by itself, so neither the order of the fragments nor the
    // wording between them matters.
    for (const auto& fragment : bad.Fragments) EXPECT_NE(error.find(fragment), std::string::npos) << error;
    EXPECT_TRUE(prepared.Objects.empty());
    EXPECT_TRUE(prepared.Roots.empty());
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), objectsBefore);
    // The prepared result is still in scope here, so this count shows that the failed call itself
    // released what it had built and did not leave it to the result's destructor.
    EXPECT_EQ(sk::Object::LiveCount(), liveBefore);
  }

  // The same through building in place: an error line, no object.
  sk::LogCapture capture;
  sk::Json description = sk::Json::parse(R"({"name": "Lone", "components": [{"type": "NoSuchComponent"}]})");
  // No file stands behind this description, so the second argument takes the place of the file
  // path at the start of the error line.
  EXPECT_EQ(sk::SceneLoader::Instantiate(description, "inline"), nullptr);
  EXPECT_TRUE(capture.Contains("inline: Lone: components[0]: unknown component type \"NoSuchComponent\""));
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), objectsBefore);
  EXPECT_EQ(sk::Object::LiveCount(), liveBefore);
}

// The faulty reference sits on the root of a small tree whose parent is already live. Whether
// Nowhere exists can be told only when the objects it might name are known, so this checks a
// failure that comes after plain field reading, and that neither Kid nor Grandkid stays attached.
TEST_F(LoadErrors, FailedInstanceUnderALiveParentLeavesTheParentAsItWas) {
  sk::GameObject* parent = sk::GameObject::Create("Parent");
  sk::Json description = sk::Json::parse(
      R"({"name": "Kid", "children": [{"name": "Grandkid"}], "components": [{"type": "LinkComponent", "Other": {"ref": "Nowhere"}}]})");
  sk::LogCapture capture;
  EXPECT_EQ(sk::SceneLoader::Instantiate(description, "inline", &parent->GetTransform()), nullptr);
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0u);
  // The one object is Parent: each test gets its own fixture and with it a new engine.
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 1u);
  // One broken reference gives exactly one error line, with no further errors from dropping the
  // half-built tree.
  EXPECT_EQ(capture.Errors().size(), 1u);
}
