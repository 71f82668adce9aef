#pragma once
// A panel of the touch controls' rarely used buttons that slides open and closed: the open
// button sends it up to OpenY, the close button back down to CloseY (anchored y of the panel's
// UI rectangle); it glides there at OpenCloseSpeed. Only one of the two buttons shows at a time.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

class MobileButtonsPanel : public sk::Component {
 public:
  // --- authored ------------------------------------------------------------------------------
  // Anchored y of the closed and of the open panel (UI units).
  float CloseY = 0.0f;
  float OpenY = 0.0f;
  // Glide speed, UI units per second.
  float OpenCloseSpeed = 1000.0f;
  sk::Ref<sk::Button> OpenButton;
  sk::Ref<sk::Button> CloseButton;

  // --- run time ------------------------------------------------------------------------------
  // The panel's own UI rectangle (taken at the start).
  sk::Ref<sk::RectTransform> RectTR;
  // The anchored y the panel glides to: CloseY from the start on, so a panel authored closed
  // stays where it was placed until it is opened.
  float TargetY = 0.0f;

  // Open: glide to OpenY, show the close button. Close: glide to CloseY, show the open button.
  void Open();
  void Close();
  bool IsOpen() const { return isOpen_; }

  // Places the panel at CloseY, shows the open button and binds both buttons.
  void Start() override;
  // Glides the anchored y toward TargetY (no overshoot).
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<MobileButtonsPanel>& r);

 private:
  bool isOpen_ = false;
  sk::EventToken openToken_ = 0;
  sk::EventToken closeToken_ = 0;
};
