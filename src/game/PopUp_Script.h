#pragma once
// The race information panel of a level scene: shown two seconds (game time) after the level
// starts; its OK button hides it and raises the advert show request.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"

class PopUp_Script : public sk::Component {
 public:
  // Seconds of game time from the level's start to the panel.
  static constexpr float ShowDelay = 2.0f;

  sk::Ref<sk::GameObject> Race_info_Panel;
  // The panel's OK button (optional), bound to Hide_Race_Info_Panel_okbtn.
  sk::Ref<sk::Button> OkButton;

  void Show_Race_Info_Panel();
  void Hide_Race_Info_Panel_okbtn();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<PopUp_Script>& r);

 private:
  sk::EventToken okToken_ = 0;
};
