#pragma once
// The level's goal: a trigger and solid body at the end of a level that starts the finish
// approach and counts the win. For now it holds the level's class-wide values; the goal
// behaviour is built on this component.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class On_trigger_collision : public sk::Component {
 public:
  // The player car's speed as the dashboard shows it, a whole number in the dashboard's unit
  // (km/h or mph). Written by the dashboard every time it updates its speed text; read by the
  // crash check. Starts at 0 and keeps its value across scene loads.
  static inline int car_speed_var = 0;

  static void Reflect(sk::Reflector<On_trigger_collision>&) {}
};
