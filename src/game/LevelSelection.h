#pragma once
// The level menu, a panel of the garage scene. At its start the lock image of every unlocked
// level is hidden (lock images 0 to the stored win count "CurrentLevelNumber", so each win
// opens one more level and the first is open from the start). A level button stores the build
// index of its level ("LevelNumber") and starts it: the advert show request is raised, the
// loading overlay shown, and the level loaded asynchronously while the bar follows the load.
//
// Lock image i covers the button of menu level i (counting from 0), whose build index is
// i + 1; a lock catches the pointer, so a locked level cannot be picked.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

class LevelSelection : public sk::Component {
 public:
  // --- Set in the scene. ---
  sk::Ref<sk::GameObject> loadingScreen;  // the loading overlay
  // Its progress bar, following the load; leave it empty when the overlay has a LoadingOverlay
  // of its own, which fills its bar and holds the new scene until the bar is full.
  sk::Ref<sk::Slider> loadingBar;
  std::vector<sk::Ref<sk::GameObject>> LockImgs;  // one per level of the menu, in menu order
  // The level buttons in menu order: button i picks build index i + 1 and starts it.
  std::vector<sk::Ref<sk::Button>> LevelButtons;

  // The running scene load; none until a level is started.
  std::shared_ptr<sk::AsyncLoad> async;

  // Stores the build index of the picked level. The lock state is not consulted: the lock
  // image over the button is what keeps a locked level from being picked.
  void SelectLevel(int LevelIndex);
  // Starts the stored level; a stored index beyond the menu's levels goes back to the garage.
  void Lvl_srt();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<LevelSelection>& r);

 private:
  struct ClickBinding {
    sk::Ref<sk::Button> Button;
    sk::EventToken Token = 0;
  };
  std::vector<ClickBinding> bindings_;
};
