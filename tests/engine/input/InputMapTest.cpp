// The input map: the built-in controls, the shipped resources/input.json, what a broken or
// missing file does, and the errors a file's author gets.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/JsonFile.h"
#include "engine/data/LoadError.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace sk {
namespace {

// Points the assets folder at a fresh folder for the life of the object.
class ScratchAssets {
 public:
  ScratchAssets() : previous_(AssetPaths::Root()) {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and not
    // a string literal.
    char pattern[] = "/tmp/skidline-input-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    root_ = made ? made : "/tmp";
    std::filesystem::create_directories(root_ / "resources");
    AssetPaths::SetRoot(root_.string());
  }
  ~ScratchAssets() {
    // The old root comes back before the folder is deleted, so the assets root is not left
    // pointing at a folder that has gone.
    AssetPaths::SetRoot(previous_);
    // With an error_code, remove_all reports a failed delete through it and does not throw a
    // filesystem error out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // test goes on to load it.
  void Write(const std::string& relative, const std::string& text) { std::ofstream(root_ / relative) << text; }
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

 private:
  std::string previous_;
  std::filesystem::path root_;
};

TEST(InputMap, DefaultsNameEveryControlTheGameReads) {
  const InputMap map = InputMap::Defaults();
  for (const char* axis : {"Vertical", "Horizontal", "Pitch"}) EXPECT_NE(map.FindAxis(axis), nullptr) << axis;
  for (const char* button : {"NextGear", "PrevGear", "ConnectTrailer", "ResetCar", "ChangeView", "HandBrake", "Boost",
                             "SwitchLights", "LeftTurn", "RightTurn", "AlarmTurn"})
    EXPECT_NE(map.FindButton(button), nullptr) << button;
  // Every gamepad name resolved (a typo in the table would give -1).
  for (const AxisBinding& a : map.Axes)
    for (const auto& pad : a.GamepadAxes) EXPECT_GE(pad.Axis, 0) << a.Name;
  for (const ButtonBinding& b : map.Buttons) {
    // Fatal, because the next line reads element 0. It also holds the defaults to exactly one
    // gamepad button for each named button.
    ASSERT_EQ(b.GamepadButtons.size(), 1u) << b.Name;
    EXPECT_GE(b.GamepadButtons[0], 0) << b.Name;
  }
}

TEST(InputMap, TheShippedFileIsTheBuiltInMap) {
  LogCapture capture;
  EXPECT_EQ(InputMap::Load(), InputMap::Defaults());
  // A broken file can also end in the default map, so equality alone would not show that the
  // shipped file was read; the empty error log does.
  EXPECT_TRUE(capture.Errors().empty());
}

TEST(InputMap, WritingAndReadingGivesTheSameMap) {
  InputMap map = InputMap::Defaults();
  // Mouse and gamepad lists are filled in so that they take part in the round trip. The values
  // have to be ones that reading accepts, such as mouse buttons from 0 to 4.
  map.Axes[0].PositiveMouseButtons = {0};
  map.Axes[0].NegativeGamepadButtons = {SDL_CONTROLLER_BUTTON_B};
  map.Buttons[0].MouseButtons = {2, 4};
  EXPECT_EQ(InputMap::FromJson(map.ToJson(), "copy"), map);
}

TEST(InputMap, AMissingOrBrokenFileFallsBackToTheDefaultsWithAnErrorNamingIt) {
  struct Case {
    const char* Text;  // null: no file
    const char* Says;
  };
  const Case cases[] = {
      {nullptr, "cannot open file"},
      {"{\"Axes\": [", "malformed JSON"},
      {"{\"Buttons\": [{\"Name\": \"HandBrake\", \"Keys\": [\"Spacebar\"]}]}", "unknown key \"Spacebar\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Says);
    ScratchAssets assets;
    // The file has to be in place, and the log capture running, before the module is added below,
    // since that is when the map is loaded.
    if (c.Text) assets.Write("resources/input.json", c.Text);
    LogCapture capture;
    Engine engine;
    Input& input = engine.AddModule<Input>();
    EXPECT_EQ(input.Map(), InputMap::Defaults());
    // Fatal, because the messages below read Errors()[0]. One bad file must give one error, not a
    // chain of them.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains(assets.Path("resources/input.json"))) << capture.Errors()[0];
    EXPECT_TRUE(capture.Contains(c.Says)) << capture.Errors()[0];
  }
}

TEST(InputMap, AFileReplacesTheDefaults) {
  ScratchAssets assets;
  assets.Write("resources/input.json", R"({"Axes": [{"Name": "Throttle", "PositiveKeys": ["Up"], "Sensitivity": 10}],
                                           "Buttons": [{"Name": "Horn", "Keys": ["H"], "MouseButtons": [2]}]})");
  LogCapture capture;
  const InputMap map = InputMap::Load();
  EXPECT_TRUE(capture.Errors().empty());
  ASSERT_EQ(map.Axes.size(), 1u);
  EXPECT_EQ(map.Axes[0].Sensitivity, 10.0f);
  EXPECT_EQ(map.Axes[0].Gravity, 3.0f);  // left out: the default
  ASSERT_EQ(map.Buttons.size(), 1u);
  EXPECT_EQ(map.Buttons[0].MouseButtons, std::vector<int>{2});
  // The file's lists take the place of the built-in ones and are not merged with them, so an axis
  // it does not mention is gone.
  EXPECT_EQ(map.FindAxis("Vertical"), nullptr);
}

TEST(InputMap, ErrorsNameTheEntryAndTheField) {
  struct Case {
    const char* Json;
    const char* Says;
  };
  // Says need only be a part of the message. A DeadZone of 1 is refused because readings are
  // scaled by the range left over, 1 - 0.15 = 0.85 for the default, which would then be 0. The
  // last two rows show that axes and buttons share one set of names.
  const Case cases[] = {
      {R"([])", "map.json: expected an object"},
      {R"({"Axis": []})", "map.json: unknown field \"Axis\""},
      {R"({"Axes": [{"PositiveKeys": ["W"]}]})", "map.json: Axes[0]: needs a \"Name\""},
      {R"({"Axes": [{"Name": "V", "PositiveKeys": ["W", "Forward"]}]})",
       "Axes[0]: PositiveKeys: unknown key \"Forward\""},
      {R"({"Axes": [{"Name": "V", "GamepadAxes": [{"Axis": "leftz"}]}]})",
       "GamepadAxes[0]: unknown gamepad axis \"leftz\""},
      {R"({"Axes": [{"Name": "V", "GamepadAxes": [{"Axis": "+leftx"}]}]})", "unknown gamepad axis \"+leftx\""},
      {R"({"Axes": [{"Name": "V", "Gravity": 0}]})", "Axes[0]: Gravity must be above 0"},
      {R"({"Axes": [{"Name": "V", "Sensitivity": -1}]})", "Sensitivity must be above 0"},
      {R"({"Axes": [{"Name": "V", "DeadZone": 1}]})", "DeadZone must be at least 0 and below 1"},
      {R"({"Axes": [{"Name": "V", "Snap": 1}]})", "Snap: expected true or false"},
      {R"({"Axes": [{"Name": "V", "Gravty": 3}]})", "Axes[0]: unknown field \"Gravty\""},
      {R"({"Buttons": [{"Name": "B", "GamepadButtons": ["A"]}]})",
       "Buttons[0]: GamepadButtons: unknown gamepad button \"A\""},
      {R"({"Buttons": [{"Name": "B", "MouseButtons": [5]}]})", "MouseButtons: mouse buttons are numbers 0 to 4"},
      {R"({"Buttons": [{"Name": "B"}, {"Name": "B"}]})", "Buttons[1]: the name \"B\" is used twice"},
      {R"({"Axes": [{"Name": "B"}], "Buttons": [{"Name": "B"}]})", "Buttons[0]: the name \"B\" is used twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Json);
    try {
      InputMap::FromJson(Json::parse(c.Json), "map.json");
      // Reached only when the faulty map was accepted without an exception.
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

TEST(InputMap, ControlsAMapBuiltInCodeCannotHaveAreLeftOut) {
  InputMap map = InputMap::Defaults();
  // -1 is what a gamepad name that does not resolve gives, and 9 lies outside the mouse buttons 0
  // to 4. A map built in code does not pass through FromJson, which would refuse such entries.
  map.Buttons[0].GamepadButtons.push_back(-1);
  map.Buttons[0].MouseButtons.push_back(9);
  LogCapture capture;
  Engine engine;
  Input& input = engine.AddModule<Input>(std::move(map));
  EXPECT_EQ(capture.Errors().size(), 2u);
  // Only the two bad entries are dropped, with one error each; the button keeps its other
  // controls. The comparison uses a fresh default map because the local one was changed and then
  // moved from.
  EXPECT_EQ(input.Map().Buttons[0], InputMap::Defaults().Buttons[0]);
  engine.Frame(0.1);  // and reading it is safe
  EXPECT_FALSE(Input::GetButton(input.Map().Buttons[0].Name));
}

}  // namespace
}  // namespace sk
