// Input timelines: reading the format, when events take effect, clicks, and the errors that
// stop a run before it starts.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "InputTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/LoadError.h"
#include "engine/input/InputTimeline.h"

namespace sk {
namespace {

using testing::InputFixture;

constexpr const char* DesignExample = R"([
  {"t": 0.0, "axis": "Vertical", "value": 1.0},
  {"t": 3.0, "button": "HandBrake", "held": true},
  {"t": 3.5, "button": "HandBrake", "held": false},
  {"t": 4.0, "press": "NextGear"},
  {"t": 5.0, "key": "F2"},
  {"t": 6.0, "click": "Canvas/MainMenu/PlayButton"},
  {"t": 7.0, "touch": {"id": 1, "phase": "began", "x": 100, "y": 900}}
])";

// The label "run.json" is what error messages begin with, and names are checked against the
// default map. Invalid entries throw LoadError from here, before anything is applied.
InputTimeline Parse(const std::string& text) {
  return InputTimeline::FromJson(Json::parse(text), "run.json", InputMap::Defaults());
}

// Runs frames the way the headless runner does: the timeline first, with the unscaled time at
// which the frame begins, then the frame. Returns the index of the first frame in which
// `probe` holds, or -1.
template <typename Probe>
int FirstFrameWhere(InputFixture& f, InputTimeline& timeline, int frames, double frameSeconds, Probe probe) {
  for (int i = 0; i < frames; ++i) {
    // The clock is read before the frame runs, so it gives the time at which this frame begins.
    // This form of Apply takes no module and uses the engine's own. A false result marks the test
    // failed but does not end the loop.
    EXPECT_TRUE(timeline.Apply(Time::ToSeconds(Engine::Clock().RealTimeNanos)));
    f.Frame(frameSeconds);
    if (probe()) return i;
  }
  return -1;
}

// The entries already stand in time order, so an index into Events() is also the entry's place in
// the text.
TEST(InputTimeline, ReadsTheDocumentedExample) {
  const InputTimeline timeline = Parse(DesignExample);
  const auto& e = timeline.Events();
  ASSERT_EQ(e.size(), 7u);
  using Kind = TimelineEvent::Kind;
  EXPECT_EQ(e[0].Type, Kind::Axis);
  EXPECT_EQ(e[0].Name, "Vertical");
  EXPECT_EQ(e[0].Value, 1.0f);
  EXPECT_EQ(e[1].Type, Kind::Button);
  EXPECT_TRUE(e[1].Held);
  EXPECT_FALSE(e[2].Held);
  EXPECT_EQ(e[2].Time, 3.5);
  EXPECT_EQ(e[3].Type, Kind::Press);
  EXPECT_EQ(e[3].Name, "NextGear");
  EXPECT_EQ(e[4].Type, Kind::Key);
  EXPECT_EQ(e[4].Key, KeyCode::F2);
  EXPECT_EQ(e[5].Type, Kind::Click);
  EXPECT_EQ(e[5].Name, "Canvas/MainMenu/PlayButton");
  EXPECT_EQ(e[6].Type, Kind::Touch);
  EXPECT_EQ(e[6].TouchId, 1);
  EXPECT_EQ(e[6].Phase, TouchPhase::Began);
  EXPECT_EQ(e[6].Position, Vec2(100, 900));
  // Entry is the position in the file, counted from 0, which error messages quote. It is stored
  // with the event because sorting by time can move the event elsewhere.
  EXPECT_EQ(e[6].Entry, 6u);
}

TEST(InputTimeline, AnEventAppliesBeforeTheFirstFrameBeginningAtOrAfterIt) {
  // Frames of 1/60 s begin at 0, 1/60, 2/60, 3/60 = 0.05, ...
  struct Case {
    double T;
    int Frame;
  };
  // For t 0.04, frame 2 begins at 0.033, too early, and frame 3 at 0.05, so the press lands in
  // frame 3. The times 1/60, 0.05 and 1.0 fall exactly on a frame's beginning. As 1/60 s is not a
  // whole number of nanoseconds, these cases check that rounding does not push an event one frame
  // late.
  for (const Case c : {Case{0.0, 0}, Case{0.01, 1}, Case{1.0 / 60.0, 1}, Case{0.04, 3}, Case{0.05, 3}, Case{1.0, 60}}) {
    SCOPED_TRACE("t " + std::to_string(c.T));
    // A new engine for each case starts the clock at 0 again. With time carried over from the case
    // before, 0.04 would already be due in frame 0.
    InputFixture f;
    // Doubled braces are fmt's escape for literal ones, and {0} is the time. fmt prints the
    // shortest digits that read back as the same double, so 1/60 survives the trip through text.
    InputTimeline timeline = Parse(fmt::format(R"([{{"t": {0}, "press": "ResetCar"}}])", c.T));
    // 70 frames leave room for the latest case, which is due in frame 60. GetButtonDown suits the
    // probe because it marks the frame of the press itself.
    EXPECT_EQ(FirstFrameWhere(f, timeline, 70, 1.0 / 60.0, [] { return Input::GetButtonDown("ResetCar"); }), c.Frame);
    EXPECT_TRUE(timeline.Finished());
  }
}

TEST(InputTimeline, DrivesAxesButtonsKeysAndTouches) {
  InputFixture f;
  // The entry for 0.35 stands first on purpose: it ends a touch that begins at 0.3, so this text
  // is valid only if entries are put in time order before they are checked and applied. It also
  // leaves out x and y, which an "ended" touch may do.
  InputTimeline timeline = Parse(R"([
    {"t": 0.35, "touch": {"id": 2, "phase": "ended"}},
    {"t": 0.1, "axis": "Vertical", "value": -0.5},
    {"t": 0.2, "button": "Boost", "held": true},
    {"t": 0.2, "key": "N"},
    {"t": 0.3, "touch": {"id": 2, "phase": "began", "x": 640, "y": 360}},
    {"t": 0.4, "button": "Boost", "held": false}
  ])");
  // Same order as the headless runner, but with the module passed in. Each call advances 0.1 s, so
  // the n-th step covers the frame beginning at (n - 1) * 0.1.
  auto step = [&] {
    EXPECT_TRUE(timeline.Apply(Time::ToSeconds(Engine::Clock().RealTimeNanos), f.input));
    f.Frame(0.1);
  };
  step();  // frame at 0.0
  EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
  step();  // 0.1
  EXPECT_EQ(Input::GetAxis("Vertical"), -0.5f);
  step();  // 0.2
  EXPECT_TRUE(Input::GetButtonDown("Boost"));
  // A "key" entry without "held" is a tap: down in this frame and up again by the next, with no
  // second entry to release it.
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::N));
  step();  // 0.3
  EXPECT_FALSE(Input::GetKey(KeyCode::N));
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Began);
  // Two entries fall due in this one step, since both 0.35 and 0.4 lie after the frame that began
  // at 0.3.
  step();  // 0.4: the touch ended at 0.35, at the place it began; boost let go
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).Position, Vec2(640, 360));
  EXPECT_TRUE(Input::GetButtonUp("Boost"));
  EXPECT_EQ(Input::GetAxis("Vertical"), -0.5f);  // still: an axis keeps its last value
  EXPECT_TRUE(timeline.Finished());
}

TEST(InputTimeline, ClicksGoToTheHandlerAndAFailedClickStopsTheRun) {
  InputFixture f;
  const std::string text = R"([{"t": 0, "click": "Canvas/A"}, {"t": 0.1, "click": "Canvas/Missing"},
                               {"t": 0.2, "press": "NextGear"}])";
  {
    SCOPED_TRACE("no handler");
    // Each block parses the text afresh, because a timeline remembers how far it has run and that
    // it has failed.
    InputTimeline timeline = Parse(text);
    LogCapture capture;
    // With no handler set a click cannot be delivered, so it counts as a failure and is not
    // skipped.
    EXPECT_FALSE(timeline.Apply(0.0, f.input));
    EXPECT_TRUE(capture.Contains("run.json: entry 0"));
    EXPECT_TRUE(capture.Contains("\"Canvas/A\""));
  }
  {
    SCOPED_TRACE("handler");
    InputTimeline timeline = Parse(text);
    std::vector<std::string> clicked;
    timeline.SetClickHandler([&](const std::string& path) {
      clicked.push_back(path);
      // The handler's result tells the timeline whether the path led to something clickable; false
      // stops the run.
      return path != "Canvas/Missing";
    });
    LogCapture capture;
    EXPECT_TRUE(timeline.Apply(0.0, f.input));
    EXPECT_FALSE(timeline.Apply(0.1, f.input));
    EXPECT_TRUE(capture.Contains("run.json: entry 1 (t 0.1): no clickable UI element at \"Canvas/Missing\""));
    EXPECT_FALSE(timeline.Apply(0.2, f.input));  // stopped: the press is never applied
    EXPECT_EQ(clicked, (std::vector<std::string>{"Canvas/A", "Canvas/Missing"}));
    EXPECT_TRUE(timeline.Failed());
    // The failed click is counted too: entries 0 and 1 make 2, and the press at 0.2 stays out.
    EXPECT_EQ(timeline.AppliedCount(), 2u);
  }
}

TEST(InputTimeline, ErrorsNameTheFileAndTheEntry) {
  // Says needs to be only a part of the message, so most cases leave out the file name and some
  // the entry number as well.
  struct Case {
    const char* Json;
    const char* Says;
  };
  // Names are matched by exact case: "Handbrake" and "f2" fail where "HandBrake" and "F2" are
  // known. The time is quoted only once it could be read, so an entry lacking "t" is reported as
  // plain "entry 0:". Entry numbers follow the file even where checking follows time: with "began"
  // at t 2 in entry 0 and at t 1 in entry 1, entry 1 is taken first and entry 0 gets the blame.
  const Case cases[] = {
      {R"({"t": 0})", "run.json: expected an array"},
      {R"([{"t": 0, "axis": "Vertical", "value": 1}, {"t": 1, "axis": "Throttle", "value": 1}])",
       "run.json: entry 1 (t 1): unknown axis \"Throttle\""},
      {R"([{"t": 2, "button": "Handbrake", "held": true}])", "entry 0 (t 2): unknown button \"Handbrake\""},
      {R"([{"t": 0, "press": "Gear"}])", "entry 0 (t 0): unknown button \"Gear\""},
      {R"([{"t": 0, "key": "F13"}])", "unknown key \"F13\""},
      {R"([{"t": 0, "key": "f2"}])", "unknown key \"f2\""},
      {R"([{"axis": "Vertical", "value": 1}])", "entry 0: needs \"t\""},
      {R"([{"t": -1, "press": "NextGear"}])", "\"t\" must not be negative"},
      {R"([{"t": "1", "press": "NextGear"}])", "\"t\": expected a number"},
      {R"([{"t": 0, "axis": "Vertical"}])", "needs \"value\""},
      {R"([{"t": 0, "axis": "Vertical", "value": 1.5}])", "\"value\" 1.5 is outside -1 to 1"},
      {R"([{"t": 0, "button": "Boost", "held": 1}])", "\"held\": expected true or false"},
      {R"([{"t": 0, "press": "Boost", "key": "N"}])", "has both \"press\" and \"key\""},
      {R"([{"t": 0, "press": "Boost", "hold": true}])", "unknown field \"hold\""},
      {R"([{"t": 0}])", "needs one of"},
      {R"([3])", "entry 0: expected an object"},
      {R"([{"t": 0, "click": ""}])", "\"click\": expected a name"},
      {R"([{"t": 0, "touch": {"id": 1, "phase": "pressed", "x": 0, "y": 0}}])", "unknown touch phase \"pressed\""},
      {R"([{"t": 0, "touch": {"id": 1, "phase": "began", "x": 0}}])", "needs \"y\""},
      {R"([{"t": 0, "touch": {"id": -1, "phase": "began", "x": 0, "y": 0}}])", "\"id\": expected a finger number"},
      {R"([{"t": 0, "touch": {"id": 1, "phase": "began", "x": 0, "y": 0, "z": 1}}])",
       "unknown field \"z\" in \"touch\""},
      // Touches are checked in time order, whatever the order of the file.
      {R"([{"t": 1, "touch": {"id": 1, "phase": "moved", "x": 0, "y": 0}},
           {"t": 2, "touch": {"id": 1, "phase": "began", "x": 0, "y": 0}}])",
       "entry 0 (t 1): touch 1 is not down (no \"began\" before this \"moved\")"},
      {R"([{"t": 2, "touch": {"id": 1, "phase": "began", "x": 0, "y": 0}},
           {"t": 1, "touch": {"id": 1, "phase": "began", "x": 0, "y": 0}}])",
       "entry 0 (t 2): touch 1 began while it is already down"},
      // The device entries a recording holds.
      {R"([{"t": 0, "key": "W", "held": "yes"}])", "\"held\": expected true or false"},
      {R"([{"t": 0, "mouse": {"x": 1}}])", "needs \"y\""},
      {R"([{"t": 0, "mouse": {"x": 1, "y": 2, "held": true}}])", "needs \"button\""},
      {R"([{"t": 0, "mouse": {"x": 1, "y": 2, "button": 7, "held": true}}])", "\"button\": expected 0 (left)"},
      {R"([{"t": 0, "mouse": {"x": 1, "y": 2, "wheel": 1}}])", "unknown field \"wheel\" in \"mouse\""},
      {R"([{"t": 0, "focus": "gained"}])", "\"focus\": expected \"lost\""},
      {R"([{"t": 0, "screen": {"width": 0, "height": 720}}])", "\"width\": expected pixels from 1"},
      {R"([{"t": 0, "pad": {"id": 0, "button": "turbo", "held": true}}])", "unknown gamepad button \"turbo\""},
      {R"([{"t": 0, "pad": {"id": 0, "axis": "leftx", "value": 40000}}])", "\"value\": expected a whole number"},
      {R"([{"t": 0, "pad": {"id": 0, "added": false}}])", "\"added\": expected true alone"},
      {R"([{"t": 0, "pad": {"id": 0}}])", "needs \"added\", \"removed\", \"button\" or \"axis\""},
      {R"([{"t": 0, "press": "Boost"}, {"recording": {}}])", "entry 1: needs \"t\""},  // a header begins a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Json);
    try {
      Parse(c.Json);
      // Reached only when Parse accepts the text; without it a case that raises no error would
      // pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

TEST(InputTimeline, WithoutAnInputModuleTheRunStops) {
  // A bare engine in place of the fixture, which would add the input module.
  Engine engine;
  InputTimeline timeline = Parse(R"([{"t": 0, "press": "NextGear"}])");
  LogCapture capture;
  // Parsing needs no module, so the lack of one shows only here, when Apply looks for it.
  EXPECT_FALSE(timeline.Apply(0.0));
  EXPECT_TRUE(capture.Contains("run.json: the engine has no input module"));
}

TEST(InputTimeline, LoadingAFileReportsWhatIsWrong) {
  const std::string path = ::testing::TempDir() + "skidline-timeline.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before Load
  // opens the file. Opening it again below truncates it, which lets one path serve every step.
  std::ofstream(path) << R"([{"t": 0, "press": "NextGear"}, {"t": 1, "press": "Turbo"}])";
  LogCapture capture;
  // Unlike FromJson, Load does not let the error out: it logs the message and returns an empty
  // optional.
  EXPECT_FALSE(InputTimeline::Load(path, InputMap::Defaults()).has_value());
  EXPECT_TRUE(capture.Contains(path + ": entry 1 (t 1): unknown button \"Turbo\""));

  // In a file an entry's problem also names the line the entry begins on.
  std::ofstream(path) << "[\n  {\"t\": 0, \"press\": \"NextGear\"},\n  {\"t\": 1,\n   \"click\": \"[a]\"}, {\"t\": 2,\n"
                         "\"key\": \"W\", \"held\": 1}\n]";
  EXPECT_FALSE(InputTimeline::Load(path, InputMap::Defaults()).has_value());
  EXPECT_TRUE(capture.Contains("entry 2 (t 2): \"held\": expected true or false (line 4)"));

  std::ofstream(path) << DesignExample;
  auto timeline = InputTimeline::Load(path, InputMap::Defaults());
  ASSERT_TRUE(timeline.has_value());
  EXPECT_EQ(timeline->Events().size(), 7u);
  // The path serves as the label, so messages from a loaded timeline name the real file.
  EXPECT_EQ(timeline->Label(), path);

  EXPECT_FALSE(InputTimeline::Load(path + ".missing", InputMap::Defaults()).has_value());
  EXPECT_TRUE(capture.Contains("cannot open file"));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace sk
