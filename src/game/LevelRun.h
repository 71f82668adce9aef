#pragma once
// What the level loop has done in this run, for the report: the state of the level on screen
// and the coins paid out. A state set in one scene ends with it: the next scene is playing.
#include <string>

class LevelRun {
 public:
  enum class State { Playing, Finishing, Won, Crashed, Loading };

  // The state of the active scene's level.
  static State Current();
  static void Set(State state);
  // Seconds of game time from the start of the active scene to the moment its level entered
  // the current state (the winning time, once won); 0 while it is still playing.
  static double StateTime();
  static const char* Name(State state);

  // Coins added to the balance by the coin effect since the game started.
  static inline int CoinsAdded = 0;

 private:
  static inline State state_ = State::Playing;
  // The scene the state was set in (the number of scenes switched in by then).
  static inline size_t scene_ = 0;
  static inline double stateTime_ = 0.0;
};
