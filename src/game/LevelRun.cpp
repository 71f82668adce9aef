#include "game/LevelRun.h"

#include "engine/data/SceneManager.h"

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
}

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
