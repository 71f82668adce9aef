#pragma once
// The game's parts of the headless report: the player's car and the AI drivers.
#include <nlohmann/json.hpp>

class ReportSections {
 public:
  // The player's vehicle (the car the player rig drives, else the first "Car_..." car, else the
  // first vehicle without an AI driver), or null when the scene has none; a bike also gives its
  // lean and whether it has crashed.
  static nlohmann::json Player();
  // One entry per AI driver of the scene that is at work: its car's object, the driver's type,
  // its progress and its path's length (null without a path), the resets it made, the car's
  // speed (m/s) and drift angle (degrees, positive sliding to the right); a chaser also says
  // whether it is chasing, whom and how far away; with a RaceMonitor in the scene also where it
  // started, its lap times, its longest and total time off the road (s), its top speed, its
  // overtakes, its largest drift angle and its slides (where each peaked, how far, how long).
  static nlohmann::json AiDrivers();
  // The level loop: the state of the level on screen (playing, finishing, won, crashed,
  // loading) and the game seconds from the scene's start to when it entered that state (the
  // winning time of a won level), its level number (null outside the levels), the coins added and the advert
  // requests raised and interstitials shown since the game started.
  static nlohmann::json Level();
  // The garage as the player sees it: the shown vehicle's index and name, and which of the buy
  // panel, the select button, the main panel and the level menu are showing; null outside the
  // garage.
  static nlohmann::json Garage();
};
