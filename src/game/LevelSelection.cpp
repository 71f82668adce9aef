#include "game/LevelSelection.h"

#include "ads/AdsController.h"
#include "engine/core/Log.h"
#include "game/LevelLoading.h"
#include "game/PlayerData.h"

namespace {

constexpr int GarageBuildIndex = 0;

}  // namespace

void LevelSelection::Awake() {
  for (size_t i = 0; i < LevelButtons.size(); ++i) {
    const sk::Ref<sk::Button>& button = LevelButtons[i];
    if (!button) continue;
    const int buildIndex = static_cast<int>(i) + 1;
    bindings_.push_back({button, button->OnClick.Add([this, buildIndex] {
                           SelectLevel(buildIndex);
                           Lvl_srt();
                         })});
  }
}

void LevelSelection::OnDestroy() {
  for (ClickBinding& binding : bindings_)
    if (binding.Button) binding.Button->OnClick.Remove(binding.Token);
  bindings_.clear();
}

void LevelSelection::Start() {
  const int wins = PlayerData::CurrentLevelNumber();
  for (int i = 0; i < static_cast<int>(LockImgs.size()); ++i)
    if (i <= wins && LockImgs[i]) LockImgs[i]->SetActive(false);
}

void LevelSelection::Update() {
  if (async && !async->IsDone && loadingBar) loadingBar->SetValue(async->Progress);
}

void LevelSelection::SelectLevel(int LevelIndex) { PlayerData::SetLevelNumber(LevelIndex); }

void LevelSelection::Lvl_srt() {
  auto* scenes = sk::SceneManager::Current();
  if (!scenes) return;
  if (async && !async->IsDone && !async->Failed) return;  // one load at a time
  // Every scene change of the game raises the advert show request first.
  AdsController::RaiseShowRequest();
  if (loadingScreen) loadingScreen->SetActive(true);
  if (loadingBar) loadingBar->SetValue(0.0f);
  const int n = PlayerData::LevelNumber();
  // The menu's levels are build indices 1 to the number of lock images (level i + 1 under
  // lock i); anything beyond, or below the garage, goes back to the garage.
  if (n > static_cast<int>(LockImgs.size()) || n < GarageBuildIndex) {
    sk::Log::Warning("[{0}] the stored level {1} is not among the {2} levels of the menu: back to the garage",
                     GetGameObject().Name, n, LockImgs.size());
    scenes->LoadScene(GarageBuildIndex);
    return;
  }
  // The overlay's own bar (when it has one) follows the load and lets the level in once full.
  async = LevelLoading::StartLoad(n, loadingScreen.Get());
}

void LevelSelection::Reflect(sk::Reflector<LevelSelection>& r) {
  r.Field("loadingScreen", &LevelSelection::loadingScreen);
  r.Field("loadingBar", &LevelSelection::loadingBar);
  r.Field("LockImgs", &LevelSelection::LockImgs);
  r.Field("LevelButtons", &LevelSelection::LevelButtons);
}

SK_REGISTER_TYPE(LevelSelection);
