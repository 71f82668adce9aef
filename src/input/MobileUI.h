#pragma once
// The touch panel of a level: every on-screen driving button. It is shown on phones and
// tablets only; on desktop it exists but is hidden, so its held buttons read as not pressed.
// It holds no driving logic: the player input, the camera and the game controller read its
// buttons or bind their clicks.
#include "core/Singleton.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "input/CustomButton.h"

class MobileUI : public Singleton<MobileUI> {
 public:
  // Held buttons: steering, pedals, hand brake; boost follows the pointer being inside it.
  sk::Ref<CustomButton> LeftButton;
  sk::Ref<CustomButton> RightButton;
  sk::Ref<CustomButton> AccelerometrButton;
  sk::Ref<CustomButton> BrakeButton;
  sk::Ref<CustomButton> BoostButton;
  sk::Ref<CustomButton> HandBrakeButton;
  // Held buttons of two-wheelers: the rider leans forwards (Pitch +1) or back (Pitch −1). They
  // are shown only while the bound vehicle is a bike.
  sk::Ref<CustomButton> LeanForwardButton;
  sk::Ref<CustomButton> LeanBackButton;
  // Click buttons.
  sk::Ref<sk::Button> LeftTurnButton;
  sk::Ref<sk::Button> RightTurnButton;
  sk::Ref<sk::Button> AlarmButton;
  sk::Ref<sk::Button> LightsButton;
  sk::Ref<sk::Button> TrailerButton;
  sk::Ref<sk::Button> ChangeViewButton;
  sk::Ref<sk::Button> ResetCarButton;
  sk::Ref<sk::Button> RestartSceneButton;
  sk::Ref<sk::Button> SelectNextCarButton;

  // Shows the panel on mobile platforms and hides it elsewhere.
  void Start() override;
  // Shows or hides the lean buttons (the player input does, as it binds to a vehicle).
  void ShowLeanButtons(bool shown);

  static void Reflect(sk::Reflector<MobileUI>& r);
};
