#pragma once
// The header of a recorded run: what a replay needs besides the input to start exactly where
// the recorded run started, and to run its frames at the lengths they had. It is entry 0 of
// the recording's timeline file:
//   {"recording": {"version": 1, "scene": "level_3", "seed": 12345,
//                  "mobile": false, "screen": {"width": 1280, "height": 720},
//                  "autopilot": false, "windowed": true,
//                  "prefs": {"Total_Coin": 500, "Player_Name": "..."},
//                  "frames": [16666667, 16693001, ...]}}
// "frames" holds every frame's length in nanoseconds of unscaled time, in order; "prefs" every
// saved value the run started from (a number is an integer key, a text a text key).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"

struct Recording {
  static constexpr int Version = 1;

  std::string Scene;  // the first scene's name in the build list
  uint64_t Seed = 0;
  bool Mobile = false;
  int Width = 1280;
  int Height = 720;
  bool Autopilot = false;
  // Played in a window: adverts wait for the player's close, as they did.
  bool Windowed = true;
  sk::Json Prefs = sk::Json::object();
  std::vector<int64_t> Frames;

  sk::Json ToJson() const;
  // Reads a header; false with `error` naming the label, the line and the field.
  static bool FromJson(const sk::Json& header, const std::string& label, int line, Recording& out, std::string& error);
  // Seconds of unscaled time the recorded frames cover.
  double Seconds() const;
};
