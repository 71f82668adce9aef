#pragma once
// A settings-screen element that steps through the platform's graphics quality levels when
// clicked or tapped (wrapping after the last), applies the level and shows its name in its
// text ("Quality: High"). The choice is kept in the saved data ("Quality"); until the first
// click the platform's current level is used and nothing is stored.
//
// What a level changes is the platform's: the sun's shadow (off, or its map's resolution and
// reach), how far the camera sees, how many particles are drawn, and edge smoothing.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Text.h"

class QualitySwitch : public sk::Component, public sk::PointerHandler {
 public:
  sk::Ref<sk::Text> CurrentFpsText;  // shows the quality name

  // The stored "Quality", or the platform's current level when none is stored.
  static int QualityIndex();
  static void SetQualityIndex(int level);
  // The platform's levels: their number, the current one and a level's name ("" when the
  // index names none).
  static int QualityCount();
  static int CurrentPlatformLevel();
  static std::string QualityName(int level);
  // Makes the platform draw at a level (nothing without a renderer).
  static void ApplyQuality(int level);

  void Start() override;
  void HandlePointerClick(const sk::PointerEvent& event) override;

  static void Reflect(sk::Reflector<QualitySwitch>& r);

 private:
  void ShowLevel(int level);
};
