#pragma once
// The level's cars and the player rig as the level logic finds them: by name, "Car_" + vehicle
// index and "PlayerController_Car_" + the index of the car the rig drives.
#include <string>

#include "engine/scene/GameObject.h"

class LevelCars {
 public:
  static std::string CarName(int index) { return "Car_" + std::to_string(index); }
  static std::string RigName(int index) { return "PlayerController_Car_" + std::to_string(index); }

  // The active object "Car_" + index, or null.
  static sk::GameObject* ActiveCar(int index);
  // The index of the car the player drives: the active car whose rig exists. A car left
  // behind after a change of car stays active but has no rig. -1 when there is none among
  // the first `count` indices.
  static int DrivenCar(int count);
};
