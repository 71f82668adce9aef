#pragma once
// One run of the game: the engine with its services, the first scene, the frame loop (a window
// at the display's pace, or headless at a fixed frame time), and the report at the end.
#include <chrono>
#include <memory>

#include "Options.h"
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
  bool SetUpRendering();
  // The --quality level, by name or index; false (and an error line) for one there is not.
  bool ApplyQuality();
  bool LoadFirstScene();
  // --autopilot: a race driver takes the player's car.
  void StartAutopilot();
  void RunHeadless();
  void RunWindowed();
  bool WriteReport() const;

  Options options_;
  std::unique_ptr<sk::Engine> engine_;
  std::unique_ptr<sk::InputTimeline> timeline_;
  std::chrono::steady_clock::time_point started_;
  double firstStepSeconds_ = -1.0;
  bool failed_ = false;
};
