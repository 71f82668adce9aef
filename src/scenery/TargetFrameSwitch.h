#pragma once
// A settings-screen element that toggles the frame-rate cap between 30 and 60 frames per
// second when clicked or tapped, and shows the cap in its text ("Max FPS: 60"). It starts at
// 30 on phones and tablets (battery and heat) and at 60 on the desktop.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Text.h"

class TargetFrameSwitch : public sk::Component, public sk::PointerHandler {
 public:
  sk::Ref<sk::Text> CurrentFpsText;

  // The cap the game runs at now (frames per second).
  static int TargetFrameRate();

  void Start() override;
  void HandlePointerClick(const sk::PointerEvent& event) override;

  static void Reflect(sk::Reflector<TargetFrameSwitch>& r);

 private:
  static void SetTargetFrameRate(int framesPerSecond);
  void ShowCap();
};
