#pragma once
// The in-scene menu of a level: buttons that load scenes, a main panel the escape key hides
// and shows, and a help panel the F1 key shows and hides (hidden from the start on phones and
// tablets, which have no F1 key). Also the gamepads last chosen for players 1 and 2, kept in
// the saved data.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "input/ButtonScene.h"

class Menu : public sk::Component {
 public:
  // --- authored ------------------------------------------------------------------------------
  std::vector<ButtonScene> ButtonScenes;
  // The main panel starts hidden and escape toggles it. In a build of a single scene escape
  // only hides it: there is nothing to go to from it.
  bool CanHideMainMenu = false;
  sk::Ref<sk::GameObject> MainParent;
  // The help panel (optional; without it F1 does nothing).
  sk::Ref<sk::GameObject> HelpUIParent;
  // A short key hint ("F1 help"), optional; hidden with the help panel on phones and tablets,
  // which have no keys.
  sk::Ref<sk::GameObject> KeyHint;

  // Gamepads last chosen for players 1 and 2 (saved under "GamePadP1" and "GamePadP2"; 0 when
  // never chosen).
  static int LastSelectedGamepadP1();
  static void SetLastSelectedGamepadP1(int gamepad);
  static int LastSelectedGamepadP2();
  static void SetLastSelectedGamepadP2(int gamepad);

  // Hides the main panel (CanHideMainMenu), binds the scene buttons, and hides the help panel
  // and the key hint on mobile platforms.
  void Awake() override;
  // F1 and escape.
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<Menu>& r);

 private:
  struct ClickBinding {
    sk::Ref<sk::Button> Button;
    sk::EventToken Token = 0;
  };
  std::vector<ClickBinding> bindings_;
};
