#pragma once
// The game's parts of the headless report: the player's car and the AI drivers.
#include <nlohmann/json.hpp>

class ReportSections {
 public:
  // The player's car, or null when the scene has none.
  static nlohmann::json Player();
  // One entry per AI driver of the scene.
  static nlohmann::json AiDrivers();
};
