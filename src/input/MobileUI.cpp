/*
 * Shows or hides the touch panel and holds references to its buttons. Start decides once, by
 * platform, whether the whole object is active; ShowLeanButtons later switches just the two lean
 * buttons. Reflect registers the button fields by name, after those of the singleton base.
 */
#include "input/MobileUI.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"

void MobileUI::Start() { GetGameObject().SetActive(sk::Input::IsMobilePlatform()); }

void MobileUI::ShowLeanButtons(bool shown) {
  // Either button may be unassigned and is then skipped. The flag sets each button's own object,
  // separately from the panel's state set in Start.
  for (const sk::Ref<CustomButton>& button : {LeanForwardButton, LeanBackButton})
    if (button) button->GetGameObject().SetActive(shown);
}

void MobileUI::Reflect(sk::Reflector<MobileUI>& r) {
  r.Base<Singleton<MobileUI>>();
  r.Field("LeftButton", &MobileUI::LeftButton);
  r.Field("RightButton", &MobileUI::RightButton);
  r.Field("AccelerometrButton", &MobileUI::AccelerometrButton);
  r.Field("BrakeButton", &MobileUI::BrakeButton);
  r.Field("BoostButton", &MobileUI::BoostButton);
  r.Field("HandBrakeButton", &MobileUI::HandBrakeButton);
  r.Field("LeanForwardButton", &MobileUI::LeanForwardButton);
  r.Field("LeanBackButton", &MobileUI::LeanBackButton);
  r.Field("LeftTurnButton", &MobileUI::LeftTurnButton);
  r.Field("RightTurnButton", &MobileUI::RightTurnButton);
  r.Field("AlarmButton", &MobileUI::AlarmButton);
  r.Field("LightsButton", &MobileUI::LightsButton);
  r.Field("TrailerButton", &MobileUI::TrailerButton);
  r.Field("ChangeViewButton", &MobileUI::ChangeViewButton);
  r.Field("ResetCarButton", &MobileUI::ResetCarButton);
  r.Field("RestartSceneButton", &MobileUI::RestartSceneButton);
  r.Field("SelectNextCarButton", &MobileUI::SelectNextCarButton);
}

SK_REGISTER_TYPE(MobileUI);
