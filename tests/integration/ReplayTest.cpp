// Recording a played run and replaying it: a run in a window (the offscreen video driver is a
// window to the game) is driven by real SDL events, as a player's keyboard and mouse would
// drive it, and recorded; the recording replays headless to the same report. Recordings that
// cannot be trusted are refused with the line at fault; telemetry rows agree with the report.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameRun.h"

namespace {

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skidline-replay-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Runs the game binary with the arguments as they are (no --headless added); the exit code.
  int Game(const std::string& arguments, std::string& output) const {
    const std::string out = folder_ + "/out.txt";
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"") + SKIDLINE_BINARY +
                                "\" " + arguments + " > \"" + out + "\" 2>&1";
    const int status = std::system(command.c_str());
    output = Read(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  std::string folder_;
};

// The report without its timing (wall and processor seconds differ from run to run).
nlohmann::json WithoutTiming(nlohmann::json report) {
  report.erase("timing");
  return report;
}

TEST_F(Replay, AWindowedRunDrivenByKeysAndMouseReplaysHeadlessToTheSameReport) {
  // Keys held and let go (throttle, steering both ways, the hand brake), a key pressed for one
  // frame (a gear), the mouse moving and clicking over the 3D view, and an axis set by name.
  const std::string script = Write("script.json", R"([
    {"t": 0.2, "key": "W", "held": true},
    {"t": 0.9, "key": "LeftShift"},
    {"t": 1.0, "mouse": {"x": 300, "y": 200}},
    {"t": 1.1, "key": "D", "held": true},
    {"t": 1.2, "mouse": {"x": 310, "y": 220, "button": 0, "held": true}},
    {"t": 1.3, "mouse": {"x": 320, "y": 240, "button": 0, "held": false}},
    {"t": 1.7, "key": "D", "held": false},
    {"t": 1.8, "key": "A", "held": true},
    {"t": 1.9, "key": "Space", "held": true},
    {"t": 2.2, "key": "Space", "held": false},
    {"t": 2.3, "key": "A", "held": false},
    {"t": 2.4, "axis": "Pitch", "value": 0.5}
  ])");
  const std::string recording = folder_ + "/drive.rec.json";
  const std::string windowReport = folder_ + "/window.json";
  std::string output;
  ASSERT_EQ(Game("--scene test_track --seconds 3 --prefs :memory: --input \"" + script + "\" --record \"" + recording +
                     "\" --report \"" + windowReport + "\"",
                 output),
            0)
      << output;

  // The recorder saw the keys as the input service did: as keys going down and up, and the
  // mouse as the pointer; the named axis stays a named entry.
  const std::string text = Read(recording);
  for (const char* entry :
       {R"("held":true,"key":"W")", R"("held":false,"key":"LeftShift")", R"("button":0)", R"("axis":"Pitch")"})
    EXPECT_NE(text.find(entry), std::string::npos) << entry << "\n" << text.substr(0, 2000);

  const nlohmann::json window = nlohmann::json::parse(Read(windowReport));
  ASSERT_TRUE(window["player"].is_object());
  EXPECT_GT(window["player"]["speed"].get<double>(), 3.0) << "the keys drove the car";

  const nlohmann::json replay = RunGame("--input \"" + recording + "\"", output);
  ASSERT_FALSE(replay.is_null()) << output;
  EXPECT_EQ(WithoutTiming(replay).dump(1), WithoutTiming(window).dump(1));

  // Shown in a window it ends where it ended too (the window closes with the recording when the
  // run is timed).
  const std::string shownReport = folder_ + "/shown.json";
  ASSERT_EQ(Game("--replay \"" + recording + "\" --seconds 60 --report \"" + shownReport + "\"", output), 0) << output;
  EXPECT_EQ(WithoutTiming(nlohmann::json::parse(Read(shownReport))).dump(1), WithoutTiming(window).dump(1));
}

TEST_F(Replay, ARecordingThatCannotBeTrustedIsRefusedNamingItsLine) {
  const std::string goodHeader =
      R"({"recording": {"version": 1, "scene": "test_track", "seed": 7, "mobile": false,)"
      R"( "screen": {"width": 1280, "height": 720}, "autopilot": false, "windowed": true, "prefs": {},)"
      R"( "frames": [16666667, 16666667]}})";
  struct Case {
    const char* Name;
    std::string Text;
    const char* Says;
  };
  const Case cases[] = {
      {"an unknown key",
       "[\n" + goodHeader + ",\n{\"t\": 0, \"key\": \"W\", \"held\": true},\n" +
           "{\"t\": 0.01, \"key\": \"Turbo\", \"held\": true}\n]",
       "entry 2 (t 0.01): unknown key \"Turbo\" (line 4)"},
      {"an unknown button", "[\n" + goodHeader + ",\n{\"t\": 0, \"button\": \"Nitro\", \"held\": true}\n]",
       "unknown button \"Nitro\" (line 3)"},
      {"a header without its frames", "[\n{\"recording\": {\"version\": 1, \"scene\": \"test_track\", \"seed\": 7}}\n]",
       "line 2: recording header: needs \"mobile\""},
      {"a frame of negative length",
       "[\n" +
           std::string(R"({"recording": {"version": 1, "scene": "test_track", "seed": 7,)"
                       R"( "mobile": false, "screen": {"width": 1280, "height": 720}, "autopilot": false,)"
                       R"( "windowed": true, "prefs": {}, "frames": [16666667, -5]}})") +
           "\n]",
       "line 2: recording header: \"frames\": frame 1"},
      {"a saved value that is neither number nor text",
       "[\n" +
           std::string(R"({"recording": {"version": 1, "scene": "test_track", "seed": 7,)"
                       R"( "mobile": false, "screen": {"width": 1280, "height": 720}, "autopilot": false,)"
                       R"( "windowed": true, "prefs": {"Total_Coin": [1]}, "frames": []}})") +
           "\n]",
       "\"prefs\": \"Total_Coin\": expected a 32-bit integer or a text"},
      {"a header of another version", "[\n" + std::string(R"({"recording": {"version": 2}})") + "\n]",
       "line 2: recording header: \"version\": this game reads version 1"},
      {"a header with more beside it", "[\n" + std::string(R"({"recording": {}, "t": 0})") + "\n]",
       "entry 0: a recording's header is {\"recording\": {...}} and nothing else (line 2)"},
      {"a recording of a scene the build list has not",
       [&] {
         std::string text = "[\n" + goodHeader + "\n]";
         text.replace(text.find("test_track"), 10, "old_track");
         return text;
       }(),
       "no scene \"old_track\""},
      {"a broken file", "[\n" + goodHeader + ",\n{\"t\": 0, \"key\": \"W\" \"held\": true}\n]", "bad.json:3:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Write("bad.json", c.Text);
    std::string output;
    EXPECT_NE(Game("--headless --prefs :memory: --input \"" + path + "\"", output), 0);
    EXPECT_NE(output.find(c.Says), std::string::npos) << output;
  }
  // A recording does not play in a window as a script, nor a script as a replay.
  const std::string recording = Write("ok.json", "[\n" + goodHeader + "\n]");
  std::string output;
  EXPECT_NE(Game("--scene test_track --seconds 1 --prefs :memory: --input \"" + recording + "\"", output), 0);
  EXPECT_NE(output.find("is a recording: it replays headless"), std::string::npos) << output;
  const std::string script = Write("script.json", R"([{"t": 0, "key": "W", "held": true}])");
  EXPECT_NE(Game("--seconds 1 --prefs :memory: --replay \"" + script + "\"", output), 0);
  EXPECT_NE(output.find("is no recording"), std::string::npos) << output;
  // Nor does a replay write the player's saved data.
  EXPECT_NE(Game("--headless --prefs \"" + folder_ + "/prefs.db\" --input \"" + recording + "\"", output), 0);
  EXPECT_NE(output.find("keeps nothing: leave out --prefs"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/prefs.db"));
}

TEST_F(Replay, TelemetryRowsAgreeWithTheReportAtTheSameTime) {
  // Frames of one physics step each: every frame ends on a step, so the report at the end of a
  // run is the state of its last step.
  const std::string csv = folder_ + "/drive.csv";
  std::string output;
  const std::string input = std::string(SKIDLINE_TEST_DIR) + "/integration/data/drive_test_track.json";
  nlohmann::json report[2];
  std::vector<std::vector<std::string>> rows;
  for (int run = 0; run < 2; ++run) {
    const double seconds = run == 0 ? 3.0 : 4.5;
    report[run] = RunGame(fmt::format("--scene test_track --frame-time 0.02 --seconds {0} --input \"{1}\" "
                                      "--telemetry \"{2}\"",
                                      seconds, input, csv),
                          output);
    ASSERT_TRUE(report[run]["player"].is_object()) << output;
  }
  // The longer run's file: one row per step, 0.02 s apart.
  std::istringstream lines(Read(csv));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("time,speed,rpm,gear,throttle,brake,steering,handBrake,boost,driftAngle,w0_forwardSlip", 0), 0u);
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::stringstream split(line);
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  ASSERT_EQ(rows.size(), 225u);  // 4.5 s of 0.02 s steps
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_NEAR(std::stod(rows[i][0]), 0.02 * (i + 1), 1e-9) << i;
  // The row at 3 s is what the shorter run reported, and the last row what the longer did.
  struct Check {
    size_t Row;
    const nlohmann::json& Report;
  };
  for (const Check& check : {Check{149, report[0]}, Check{224, report[1]}}) {
    SCOPED_TRACE(rows[check.Row][0]);
    const nlohmann::json& player = check.Report["player"];
    EXPECT_EQ(std::stof(rows[check.Row][1]), player["speed"].get<float>());
    EXPECT_EQ(std::stof(rows[check.Row][2]), player["rpm"].get<float>());
    EXPECT_EQ(std::stoi(rows[check.Row][3]), player["gear"].get<int>());
    EXPECT_EQ(std::stof(rows[check.Row][9]), player["slipAngle"].get<float>());
  }
  // The car was driven: throttle, steering and the hand brake show in the rows, and the tyres
  // carry the car's weight on a named surface.
  bool throttle = false, steered = false, handBrake = false;
  for (const auto& row : rows) {
    throttle = throttle || std::stof(row[4]) > 0.5f;
    steered = steered || std::abs(std::stof(row[6])) > 1.0f;
    handBrake = handBrake || row[7] == "1";
  }
  EXPECT_TRUE(throttle && steered && handBrake);
  EXPECT_GT(std::stof(rows[10][12]), 1000.0f) << "wheel 0 load, N";
  EXPECT_FALSE(rows[10][14].empty()) << "wheel 0 surface";
}

}  // namespace
