#pragma once
// One run of the game: the engine with its services, the first scene, the frame loop (a window
// at the display's pace, or headless at a fixed frame time), and the report at the end.
#include <chrono>
#include <memory>
#include <optional>

#include "Options.h"
#include "Recording.h"
#include "SdlEventScript.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputTimeline.h"
#include "engine/scene/Engine.h"

class Application {
 public:
  explicit Application(Options options);
  ~Application();
  // Returns the process exit code.
  int Run();

 private:
  bool SetUp();
  // The timeline of --input or --replay; a recording's header sets how the run starts.
  bool LoadTimeline(const sk::Input& input);
  // The saved data and the random numbers the run starts from.
  bool SetUpStoreAndSeed();
  bool SetUpRendering();
  // The --quality level, by name or index; false (and an error line) for one there is not.
  bool ApplyQuality();
  bool LoadFirstScene();
  // --autopilot: a race driver takes the player's car.
  void StartAutopilot();
  void RunHeadless();
  void RunWindowed();
  // --replay: the recorded frames at their recorded lengths, shown at the pace the viewer
  // picks (paused, 0.25x to 4x).
  void RunReplayWindow();
  // One recorded frame of a replay: its input, then the frame. False when the run must stop.
  bool ReplayFrame(size_t frame);
  bool WriteRecording() const;
  bool WriteReport() const;

  Options options_;
  std::unique_ptr<sk::Engine> engine_;
  std::unique_ptr<sk::InputTimeline> timeline_;
  std::optional<Recording> recording_;           // the header of a recording being replayed
  std::unique_ptr<sk::InputRecorder> recorder_;  // --record
  Recording recordingStart_;                     // how the recorded run started
  std::unique_ptr<SdlEventScript> script_;       // a timeline played into the window
  std::chrono::steady_clock::time_point started_;
  double firstStepSeconds_ = -1.0;
  bool failed_ = false;
};
