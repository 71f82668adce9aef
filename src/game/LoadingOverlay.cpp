#include "game/LoadingOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/Engine.h"

void LoadingOverlay::Follow(std::shared_ptr<sk::AsyncLoad> load) {
  load_ = std::move(load);
  if (!load_) return;
  // Only an overlay the player sees holds the load; a hidden one would hold it for ever.
  load_->AllowSceneActivation = !IsActiveAndEnabled();
}

void LoadingOverlay::OnEnable() { Show(0.0f); }

void LoadingOverlay::Update() {
  if (!load_) return;
  // The building of the scene ends at 0.9; the rest is the switch the bar's end lets through.
  const float target = load_->IsDone ? 1.0f : std::min(1.0f, load_->Progress / 0.9f);
  const float speed = FillSeconds > 0.0f ? 1.0f / FillSeconds : 1e9f;
  Show(std::min(target, shown_ + speed * sk::Engine::Clock().UnscaledDeltaTime()));
  if (shown_ >= 1.0f) load_->AllowSceneActivation = true;
}

void LoadingOverlay::Show(float value) {
  shown_ = std::clamp(value, 0.0f, 1.0f);
  if (Bar) Bar->SetValue(Bar->MinValue + (Bar->MaxValue - Bar->MinValue) * shown_);
  if (PercentText) PercentText->SetText(std::to_string(static_cast<int>(std::floor(shown_ * 100.0f))) + " %");
}

void LoadingOverlay::Reflect(sk::Reflector<LoadingOverlay>& r) {
  r.Field("Bar", &LoadingOverlay::Bar);
  r.Field("PercentText", &LoadingOverlay::PercentText);
  r.Field("FillSeconds", &LoadingOverlay::FillSeconds);
}

SK_REGISTER_TYPE(LoadingOverlay);
