#pragma once
// What the command line asks of a run of the game.
#include <optional>
#include <string>

struct Options {
  bool Headless = false;
  std::string Scene;       // build index or scene name; empty: the garage (index 0)
  double Seconds = 0.0;    // headless: game seconds to run (0: until the window closes)
  std::string Input;       // input timeline file; a recording replays headless
  std::string Record;      // windowed: what the player does is written to this timeline file
  std::string Replay;      // windowed: a recording shown as it was played
  std::string Telemetry;   // one CSV row per physics step of the player's car
  bool Autopilot = false;  // an AI driver drives the player car
  std::string Prefs;       // the store file; ":memory:" keeps nothing; empty: the default file
  std::optional<uint64_t> Seed;
  std::string Report;             // JSON report written at the end
  std::string Screenshot;         // PNG written at the end
  std::string AudioOut;           // headless: the mixed sound written to this WAV file
  bool Mobile = false;            // act as a mobile device: touch panel, mouse as touch
  double FrameTime = 1.0 / 60.0;  // headless: fixed frame length
  std::string Assets;             // another assets folder (tests)
  std::string Quality;            // graphics quality level: index or name; empty: the platform's
  int Width = 1280;               // the window (or headless screen) in pixels
  int Height = 720;
};
