#pragma once
// Runs the game binary headless (offscreen video, no sound card, nothing saved) with extra
// arguments and returns its --report as JSON; `output` gets what it printed, for failure
// messages. A run that fails records a test failure and returns null. `prefs` is the saved-data
// file the run uses (nothing kept by default).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

inline nlohmann::json RunGame(const std::string& arguments, std::string& output,
                              const std::string& prefs = ":memory:") {
  char pattern[] = "/tmp/skidline-run-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string report = folder + "/r.json";
  const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"") + SKIDLINE_BINARY +
                              "\" --headless --prefs \"" + prefs + "\" " + arguments + " --report \"" + report +
                              "\" > \"" + folder + "/out.txt\" 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream outFile(folder + "/out.txt");
  output.assign(std::istreambuf_iterator<char>(outFile), std::istreambuf_iterator<char>());
  nlohmann::json r;
  if (status == 0) r = nlohmann::json::parse(std::ifstream(report));
  std::filesystem::remove_all(folder);
  EXPECT_EQ(status, 0) << output;
  return r;
}
