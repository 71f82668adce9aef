/*
 * Slides a panel between two heights. Open and Close only set the target and swap the two buttons;
 * Update does the moving, a step per frame. Start places the panel and registers both methods as
 * click handlers, which OnDestroy removes again.
 */
#include "input/MobileButtonsPanel.h"

#include "core/TransformExtensions.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

void Show(const sk::Ref<sk::Button>& button, bool value) {
  if (button) button->GetGameObject().SetActive(value);
}

}  // namespace

void MobileButtonsPanel::Open() {
  TargetY = OpenY;
  isOpen_ = true;
  Show(OpenButton, false);
  Show(CloseButton, true);
}

void MobileButtonsPanel::Close() {
  TargetY = CloseY;
  isOpen_ = false;
  Show(OpenButton, true);
  Show(CloseButton, false);
}

void MobileButtonsPanel::Start() {
  Show(OpenButton, true);
  Show(CloseButton, false);
  RectTR = GetGameObject().GetComponent<sk::RectTransform>();
  if (!RectTR) {
    sk::Log::Error("[{0}] MobileButtonsPanel without a RectTransform", GetGameObject().Name);
  } else {
    TransformExtensions::SetAnchoredY(*RectTR, CloseY);
  }
  TargetY = CloseY;
  // The handlers capture this, so they must be removed before the component goes away.
  if (OpenButton) openToken_ = OpenButton->OnClick.Add([this] { Open(); });
  if (CloseButton) closeToken_ = CloseButton->OnClick.Add([this] { Close(); });
}

void MobileButtonsPanel::Update() {
  if (!RectTR) return;
  const float y = RectTR->AnchoredPosition.y;
  // Exact comparison works here because MoveTowards returns the target itself once it is within
  // one step.
  if (y == TargetY) return;
  // At a speed of 1000 and a frame of 0.02 s the step is 20 units.
  const float step = OpenCloseSpeed * sk::Engine::Get().Clock().DeltaTime();
  TransformExtensions::SetAnchoredY(*RectTR, sk::Mathf::MoveTowards(y, TargetY, step));
}

void MobileButtonsPanel::OnDestroy() {
  // A token of 0 means no handler was added, as when Start never ran.
  if (OpenButton && openToken_) OpenButton->OnClick.Remove(openToken_);
  if (CloseButton && closeToken_) CloseButton->OnClick.Remove(closeToken_);
}

void MobileButtonsPanel::Reflect(sk::Reflector<MobileButtonsPanel>& r) {
  r.Field("CloseY", &MobileButtonsPanel::CloseY);
  r.Field("OpenY", &MobileButtonsPanel::OpenY);
  r.Field("OpenCloseSpeed", &MobileButtonsPanel::OpenCloseSpeed);
  r.Field("OpenButton", &MobileButtonsPanel::OpenButton);
  r.Field("CloseButton", &MobileButtonsPanel::CloseButton);
}

SK_REGISTER_TYPE(MobileButtonsPanel);
