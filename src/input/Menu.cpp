/*
 * Runs a level's menu panels and scene buttons. Awake sets the panels' first state and adds a
 * click handler to each assigned button, keeping the button and token in bindings_; OnDestroy uses
 * those pairs to remove the handlers. Update polls the two keys in between. The gamepad accessors
 * are static and pass straight through to PlayerData.
 */
#include "input/Menu.h"

#include <string>

#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "game/PlayerData.h"

int Menu::LastSelectedGamepadP1() { return PlayerData::GamePadP1(); }
void Menu::SetLastSelectedGamepadP1(int gamepad) { PlayerData::SetGamePadP1(gamepad); }
int Menu::LastSelectedGamepadP2() { return PlayerData::GamePadP2(); }
void Menu::SetLastSelectedGamepadP2(int gamepad) { PlayerData::SetGamePadP2(gamepad); }

void Menu::Awake() {
  if (CanHideMainMenu && MainParent) MainParent->SetActive(false);
  for (const ButtonScene& entry : ButtonScenes) {
    if (!entry.Btn) continue;
    // The handler captures its own copy of the name, so it does not depend on the list entry after
    // Awake.
    const std::string scene = entry.Scene;
    bindings_.push_back({entry.Btn, entry.Btn->OnClick.Add([scene] {
                           // A scene missing from the build is the scene manager's to report.
                           if (auto* scenes = sk::SceneManager::Current()) scenes->LoadScene(scene);
                         })});
  }
  if (sk::Input::IsMobilePlatform()) {
    if (HelpUIParent) HelpUIParent->SetActive(false);
    if (KeyHint) KeyHint->SetActive(false);
  }
}

void Menu::Update() {
  if (HelpUIParent && sk::Input::GetKeyDown(sk::KeyCode::F1)) HelpUIParent->SetActive(!HelpUIParent->ActiveSelf());
  if (CanHideMainMenu && MainParent && sk::Input::GetKeyDown(sk::KeyCode::Escape)) {
    const auto* scenes = sk::SceneManager::Current();
    const bool manyScenes = scenes && scenes->SceneCount() > 1;
    // With one scene the result is false whatever the panel's state, so repeated presses leave it
    // hidden.
    MainParent->SetActive(manyScenes ? !MainParent->ActiveSelf() : false);
  }
}

void Menu::OnDestroy() {
  // A button reference may be empty by now; its handler is then skipped.
  for (ClickBinding& binding : bindings_)
    if (binding.Button) binding.Button->OnClick.Remove(binding.Token);
  bindings_.clear();
}

void Menu::Reflect(sk::Reflector<Menu>& r) {
  r.Field("ButtonScenes", &Menu::ButtonScenes);
  r.Field("CanHideMainMenu", &Menu::CanHideMainMenu);
  r.Field("MainParent", &Menu::MainParent);
  r.Field("HelpUIParent", &Menu::HelpUIParent);
  r.Field("KeyHint", &Menu::KeyHint);
}

SK_REGISTER_TYPE(Menu);
