/*
 * Ties a click to SetActive on Target: Awake adds a listener to the sibling Button, Apply acts on
 * each click, and OnDestroy takes the listener off again.
 */
#include "engine/ui/ActivateOnClick.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"

namespace sk {

SK_REGISTER_TYPE(ActivateOnClick);

void ActivateOnClick::Reflect(Reflector<ActivateOnClick>& r) {
  r.Field("Target", &ActivateOnClick::Target);
  r.Field("Mode", &ActivateOnClick::Mode);
}

void ActivateOnClick::Awake() {
  Button* button = GetGameObject().GetComponent<Button>();
  if (!button) {
    Log::Error("[{0}] ActivateOnClick without a Button on its object", GetGameObject().Name);
    return;
  }
  button_ = button;
  token_ = button->OnClick.Add([this] { Apply(); });
}

void ActivateOnClick::OnDestroy() {
  // The listener captures this, so it must not outlive the component; button_ is empty when Awake
  // found no Button.
  if (button_) button_->OnClick.Remove(token_);
}

void ActivateOnClick::Apply() {
  // With no Target a click does nothing.
  if (!Target) return;
  switch (Mode) {
    case ActivateMode::Show:
      Target->SetActive(true);
      break;
    case ActivateMode::Hide:
      Target->SetActive(false);
      break;
    case ActivateMode::Toggle:
      Target->SetActive(!Target->ActiveSelf());
      break;
  }
}

}  // namespace sk
