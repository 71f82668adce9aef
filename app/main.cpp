// skidline: the game in a window, or headless for tests and benchmarks.
#include <fmt/format.h>
#include <time.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Application.h"

// The moment the process began: now, less the processor time it has used so far. Static
// initialisers run only after the system has loaded the program and the loader has mapped and
// linked its libraries, work this process was charged for; the report's times count from there.
extern const std::chrono::steady_clock::time_point ProcessStart;
const std::chrono::steady_clock::time_point ProcessStart = [] {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return std::chrono::steady_clock::now() - std::chrono::seconds(used.tv_sec) - std::chrono::nanoseconds(used.tv_nsec);
}();

namespace {

// Longest run and the shortest and longest frame the loop can honour: 116 days of game time;
// a frame shorter than a millisecond would take a headless run to a billion frames a second
// of game time, one longer than a second is no frame.
constexpr double MaxSeconds = 1e7;
constexpr double MinFrameTime = 1e-3;
constexpr double MaxFrameTime = 1.0;

// A number within [min, max]; "nan", "inf" and text that is no number are refused.
CLI::Validator NumberIn(double min, double max, bool minExclusive) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double value = 0.0;
        try {
          size_t used = 0;
          value = std::stod(text, &used);
          if (used != text.size()) return "\"" + text + "\" is not a number";
        } catch (const std::exception&) {
          return "\"" + text + "\" is not a number";
        }
        if (!std::isfinite(value)) return "\"" + text + "\" is not a finite number";
        if ((minExclusive ? value <= min : value < min) || value > max)
          return fmt::format("{0} is outside {1}{2} .. {3}]", text, minExclusive ? "(" : "[", min, max);
        return "";
      },
      "NUMBER");
}

const CLI::Validator NotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "an empty name names nothing" : ""; }, "NAME");

// A file the run can create or replace at the end: not a folder, and either writable itself or
// below a writable folder (missing folders on the way are made).
const CLI::Validator WritableFile(
    [](std::string& text) -> std::string {
      namespace fs = std::filesystem;
      if (text.empty()) return "an empty file name";
      std::error_code ec;
      const fs::path path(text);
      if (fs::exists(path, ec)) {
        if (fs::is_directory(path, ec)) return "\"" + text + "\" is a folder";
        if (::access(text.c_str(), W_OK) != 0) return "\"" + text + "\" cannot be written: " + std::strerror(errno);
        return "";
      }
      fs::path folder = fs::absolute(path, ec).parent_path();
      while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
      if (!fs::is_directory(folder, ec)) return "\"" + text + "\" is not below a folder";
      if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "\"" + text + "\" cannot be made: " + folder.string() + " is not writable";
      return "";
    },
    "FILE");

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App cli{"Skidline: a driving game. Without options it opens a window on the garage."};
  auto* headless =
      cli.add_flag("--headless", options.Headless, "Run without window or sound card at a fixed frame time");
  cli.add_option("--scene", options.Scene, "Scene to start: a build index or a scene name")->check(NotEmpty);
  cli.add_option("--seconds", options.Seconds, "Seconds to run (headless: of unscaled time at the fixed frame time)")
      ->check(NumberIn(0.0, MaxSeconds, false));
  cli.add_option("--input", options.Input,
                 "Input timeline file (JSON) played during the run; a recording (--record) replays headless")
      ->check(CLI::ExistingFile);
  auto* record = cli.add_option("--record", options.Record,
                                "In a window: write what the player does, and how the run started, to this "
                                "timeline file (replay it with --input or --replay)")
                     ->check(WritableFile)
                     ->excludes(headless);
  cli.add_option("--replay", options.Replay,
                 "In a window: show a recording as it was played (space pauses, - and + change the speed)")
      ->check(CLI::ExistingFile)
      ->excludes("--input")
      ->excludes(record)
      ->excludes(headless);
  cli.add_option("--telemetry", options.Telemetry,
                 "Write one CSV row per physics step of the player's car to this file (plot it with "
                 "tools/plot_telemetry.py)")
      ->check(WritableFile);
  cli.add_flag("--autopilot", options.Autopilot, "An AI driver drives the player's car");
  cli.add_option("--prefs", options.Prefs, "Saved-data file; :memory: keeps nothing")->check(NotEmpty);
  cli.add_option("--seed", options.Seed, "Seed of the random numbers");
  cli.add_option("--report", options.Report, "Write a JSON report of the run to this file")->check(WritableFile);
  cli.add_option("--screenshot", options.Screenshot, "Write a PNG of the last frame to this file")->check(WritableFile);
  cli.add_option("--audio-out", options.AudioOut, "Headless: write the game's sound, as heard, to this WAV file")
      ->needs("--headless")
      ->check(WritableFile);
  cli.add_flag("--mobile", options.Mobile, "Act as a mobile device: touch panel shown, the mouse acts as touch");
  cli.add_option("--frame-time", options.FrameTime, "Headless frame length in seconds")
      ->check(NumberIn(MinFrameTime, MaxFrameTime, false));
  cli.add_option("--assets", options.Assets, "Use another assets folder")->check(CLI::ExistingDirectory);
  cli.add_option("--quality", options.Quality, "Graphics quality level: an index or a name (Low, Medium, ...)")
      ->check(NotEmpty);
  std::string resolution;
  cli.add_option("--resolution", resolution,
                 "Window (or headless screen) size in pixels, WIDTHxHEIGHT (default 1280x720)")
      ->check([](const std::string& text) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 320 || h < 240 ||
            w > 7680 || h > 4320)
          return std::string("expected WIDTHxHEIGHT between 320x240 and 7680x4320");
        return std::string();
      });
  CLI11_PARSE(cli, argc, argv);
  if (!resolution.empty()) std::sscanf(resolution.c_str(), "%dx%d", &options.Width, &options.Height);
  return Application(std::move(options)).Run();
}
