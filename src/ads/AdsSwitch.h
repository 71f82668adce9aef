#pragma once
// The advert switch of a settings screen: clicked or tapped, it turns adverts off (the
// controller's DisableAds) or back on ("AdsEnabled" = "Yes"; the controller asks for adverts
// again from its next start), and its text shows the state ("Ads: On", "Ads: Off").
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Text.h"

class AdsSwitch : public sk::Component, public sk::PointerHandler {
 public:
  sk::Ref<sk::Text> StateText;

  void Start() override;
  void HandlePointerClick(const sk::PointerEvent& event) override;

  static void Reflect(sk::Reflector<AdsSwitch>& r);

 private:
  void ShowState();
};
