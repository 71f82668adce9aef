/*
 * Tags each state with the number of scenes switched in when it was set. A scene change therefore
 * outdates the state without any reset. Set at 3 scenes and read at 4, Current gives Playing and
 * StateTime gives 0.
 */
#include "game/LevelRun.h"

#include "engine/data/SceneManager.h"
#include "engine/scene/Engine.h"

namespace {

size_t ScenesSoFar() {
  auto* scenes = sk::SceneManager::Current();
  return scenes ? scenes->History().size() : 0;
}

}  // namespace

LevelRun::State LevelRun::Current() { return scene_ == ScenesSoFar() ? state_ : State::Playing; }

void LevelRun::Set(State state) {
  state_ = state;
  scene_ = ScenesSoFar();
  // Stays 0 when there is no scene history or engine to measure from.
  stateTime_ = 0.0;
  auto* scenes = sk::SceneManager::Current();
  if (scenes && !scenes->History().empty() && sk::Engine::Exists())
    stateTime_ = sk::Engine::Clock().GameTimeAsDouble() - scenes->History().back().GameTime;
}

double LevelRun::StateTime() { return scene_ == ScenesSoFar() ? stateTime_ : 0.0; }

const char* LevelRun::Name(State state) {
  switch (state) {
    case State::Playing:
      return "playing";
    case State::Finishing:
      return "finishing";
    case State::Won:
      return "won";
    case State::Crashed:
      return "crashed";
    case State::Loading:
      return "loading";
  }
  return "playing";
}
