#pragma once
// The loading overlay's own behaviour: while a scene loads behind it, its bar travels to the
// end with the load's progress, and the new scene is switched in once the bar is full, so
// the player always sees it fill. The bar never moves faster than FillSeconds for the whole
// way, and runs on real time (the game may be in slow motion when a level ends).
//
// The level end, the crash screen and the level menu show the overlay and hand it their load
// (LevelLoading); a load handed to an overlay that is hidden or missing is never held.
#include <memory>

#include "engine/data/SceneManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class LoadingOverlay : public sk::Component {
 public:
  // The progress bar (0 to 1) and an optional "NN %" read-out.
  sk::Ref<sk::Slider> Bar;
  sk::Ref<sk::Text> PercentText;
  // Shortest time for the bar to travel from empty to full, seconds of real time.
  float FillSeconds = 0.8f;

  // Starts following a load: the load is held at 0.9 until the bar has reached the end.
  void Follow(std::shared_ptr<sk::AsyncLoad> load);
  // What the bar shows, 0..1.
  float Shown() const { return shown_; }

  void OnEnable() override;
  void Update() override;

  static void Reflect(sk::Reflector<LoadingOverlay>& r);

 private:
  void Show(float value);

  std::shared_ptr<sk::AsyncLoad> load_;
  float shown_ = 0.0f;
};
