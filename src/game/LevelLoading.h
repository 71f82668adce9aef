#pragma once
// How the game leaves a scene for another: the one routine behind every level end (the win,
// the crash, their claim and retry buttons) and the level menu's start.
//
//   raise the advert request -> wait (2 s) -> loading overlay on -> wait 0.6 s
//     -> asynchronous load, the overlay's bar following it -> the new scene
//
// The routines run as routines of the component that starts them (they stop with it) and
// keep the running load in that component's `async` field. Waits count game time.
#include <memory>

#include "engine/data/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

class LevelLoading {
 public:
  static constexpr int FirstLevel = 1;
  static constexpr int LastLevel = 10;
  static constexpr float OverlayWaitSeconds = 0.6f;

  // Which scene a level's end loads: the next level, or the active one again.
  enum class Target { NextLevel, SameLevel };
  // The next level after a build index: +1, and the last level leads back to the first.
  static int NextLevelIndex(int activeIndex);
  // The build index a target names, seen from the active scene.
  static int IndexOf(Target target);

  // The load at the end of a level: raises the advert show request, waits `waitTime` s,
  // shows the overlay and runs LoadLevelAsync.
  static sk::Routine LoadLevelGame(float waitTime, Target target, sk::Ref<sk::GameObject> loadingScreen,
                                   std::shared_ptr<sk::AsyncLoad>& async);
  // Waits 0.6 s, starts the asynchronous load of the target (replacing the current scene)
  // behind the overlay and waits frame by frame until it is done.
  static sk::Routine LoadLevelAsync(Target target, sk::Ref<sk::GameObject> loadingScreen,
                                    std::shared_ptr<sk::AsyncLoad>& async);

  // Starts an asynchronous load of a build index at once; the overlay's LoadingOverlay (if it
  // has one) follows it with its bar. Null (with an error line) without a scene manager.
  static std::shared_ptr<sk::AsyncLoad> StartLoad(int buildIndex, sk::GameObject* loadingScreen);
};
