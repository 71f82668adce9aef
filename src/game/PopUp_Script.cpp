/*
 * Shows the race panel ShowDelay after Start; the OK button's click raises the advert request and
 * then hides the panel.
 */
#include "game/PopUp_Script.h"

#include "ads/AdsController.h"

void PopUp_Script::Awake() {
  if (OkButton) okToken_ = OkButton->OnClick.Add([this] { Hide_Race_Info_Panel_okbtn(); });
}

void PopUp_Script::OnDestroy() {
  // The handler captures this component, so it is taken off the button before the component goes.
  if (OkButton) OkButton->OnClick.Remove(okToken_);
}

void PopUp_Script::Start() {
  Invoke([this] { Show_Race_Info_Panel(); }, ShowDelay);
}

void PopUp_Script::Show_Race_Info_Panel() {
  if (Race_info_Panel) Race_info_Panel->SetActive(true);
}

void PopUp_Script::Hide_Race_Info_Panel_okbtn() {
  AdsController::RaiseShowRequest();
  if (Race_info_Panel) Race_info_Panel->SetActive(false);
}

void PopUp_Script::Reflect(sk::Reflector<PopUp_Script>& r) {
  r.Field("Race_info_Panel", &PopUp_Script::Race_info_Panel);
  r.Field("OkButton", &PopUp_Script::OkButton);
}

SK_REGISTER_TYPE(PopUp_Script);
