/*
 * Reloads the level or moves to the next one through chained routines. LoadLevelGame raises the ad
 * request, waits and shows the overlay; LoadLevelAsync waits again, starts the load and stays
 * until it is done.
 */
#include "game/LevelLoading.h"

#include "ads/AdsController.h"
#include "engine/core/Log.h"
#include "game/LoadingOverlay.h"

// The last level, or an index beyond it, wraps to FirstLevel.
int LevelLoading::NextLevelIndex(int activeIndex) { return activeIndex >= LastLevel ? FirstLevel : activeIndex + 1; }

int LevelLoading::IndexOf(Target target) {
  auto* scenes = sk::SceneManager::Current();
  const int active = scenes ? scenes->ActiveIndex() : 0;
  return target == Target::NextLevel ? NextLevelIndex(active) : active;
}

// async is a reference held across the waits, so the caller's pointer must live until the routine
// ends. It stays unchanged until both waits are over.
sk::Routine LevelLoading::LoadLevelGame(float waitTime, Target target, sk::Ref<sk::GameObject> loadingScreen,
                                        std::shared_ptr<sk::AsyncLoad>& async) {
  AdsController::RaiseShowRequest();
  co_await sk::WaitForSeconds{waitTime};
  if (loadingScreen) loadingScreen->SetActive(true);
  co_await LoadLevelAsync(target, loadingScreen, async);
}

sk::Routine LevelLoading::LoadLevelAsync(Target target, sk::Ref<sk::GameObject> loadingScreen,
                                         std::shared_ptr<sk::AsyncLoad>& async) {
  co_await sk::WaitForSeconds{OverlayWaitSeconds};
  async = StartLoad(IndexOf(target), loadingScreen.Get());
  // Without a scene manager there is no load to wait for.
  if (!async) co_return;
  while (!(async->IsDone && async->Progress >= 0.9f)) co_await sk::NextFrame{};
}

std::shared_ptr<sk::AsyncLoad> LevelLoading::StartLoad(int buildIndex, sk::GameObject* loadingScreen) {
  auto* scenes = sk::SceneManager::Current();
  if (!scenes) {
    sk::Log::Error("no scene manager: build index {0} cannot be loaded", buildIndex);
    return nullptr;
  }
  auto load = scenes->LoadSceneAsync(buildIndex);
  // The overlay is optional; when present it follows the same load object that the caller
  // receives.
  if (loadingScreen)
    if (auto* overlay = loadingScreen->GetComponentInChildren<LoadingOverlay>()) overlay->Follow(load);
  return load;
}
