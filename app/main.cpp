// skidline: the game in a window, or headless for tests and benchmarks.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include "Application.h"

extern const std::chrono::steady_clock::time_point ProcessStart;
const std::chrono::steady_clock::time_point ProcessStart = std::chrono::steady_clock::now();

int main(int argc, char** argv) {
  Options options;
  CLI::App cli{"Skidline: a driving game. Without options it opens a window on the garage."};
  cli.add_flag("--headless", options.Headless, "Run without window or sound card at a fixed frame time");
  cli.add_option("--scene", options.Scene, "Scene to start: a build index or a scene name");
  cli.add_option("--seconds", options.Seconds, "Seconds to run (headless: of unscaled time at the fixed frame time)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--input", options.Input, "Input timeline file (JSON) played during a headless run")
      ->check(CLI::ExistingFile);
  cli.add_flag("--autopilot", options.Autopilot, "An AI driver drives the player's car");
  cli.add_option("--prefs", options.Prefs, "Saved-data file; :memory: keeps nothing");
  cli.add_option("--seed", options.Seed, "Seed of the random numbers");
  cli.add_option("--report", options.Report, "Write a JSON report of the run to this file");
  cli.add_option("--screenshot", options.Screenshot, "Write a PNG of the last frame to this file");
  cli.add_flag("--mobile", options.Mobile, "Act as a mobile device: touch panel shown, the mouse acts as touch");
  cli.add_option("--frame-time", options.FrameTime, "Headless frame length in seconds")->check(CLI::PositiveNumber);
  cli.add_option("--assets", options.Assets, "Use another assets folder")->check(CLI::ExistingDirectory);
  std::string resolution;
  cli.add_option("--resolution", resolution, "Window (or headless screen) size in pixels, WIDTHxHEIGHT (default 1280x720)")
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
  if (options.Headless && options.Seconds <= 0) options.Seconds = 1.0;
  return Application(std::move(options)).Run();
}
