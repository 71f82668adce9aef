#pragma once
// A live strip chart of the player's vehicle, for tuning while driving: speed, engine speed and
// tyre slip over the last ten seconds of game time, drawn over the game in the top-right
// corner. F4 shows and hides it. It samples every physics step whether shown or not, so it
// shows the full ten seconds the moment it appears.
//
//   +------------------------------------------+
//   | Speed  87 km/h                 ___/~~~   |
//   | Engine 5400 rpm           _/\_/          |
//   | Slip   0.35          _/\____/\__         |
//   +------------------------------------------+
//     -10 s                                 now
//
// Slip is the largest share of the wheels past their grip peak (Wheel::SlipNormalized, 0 … 1).
#include <deque>
#include <memory>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/render/Font.h"
#include "engine/render/RenderOverlay.h"
#include "engine/scene/EngineModule.h"

class StripChart : public sk::EngineModule, public sk::RenderOverlay {
 public:
  static constexpr sk::KeyCode ToggleKey = sk::KeyCode::F4;
  static constexpr double WindowSeconds = 10.0;
  // Above the game's canvases, below an advert.
  static constexpr int Order = 1 << 19;

  struct Sample {
    double Time = 0.0;  // game seconds
    float SpeedKmh = 0.0f;
    float Rpm = 0.0f;
    float Slip = 0.0f;
  };

  StripChart();
  ~StripChart() override;
  StripChart(const StripChart&) = delete;
  StripChart& operator=(const StripChart&) = delete;

  bool Shown() const { return shown_; }
  void SetShown(bool shown) { shown_ = shown; }
  const std::deque<Sample>& Samples() const { return samples_; }

  void OnFrameBegin() override;
  void OnFixedStep() override;
  int OverlayOrder() const override { return Order; }
  void BuildOverlay(std::vector<sk::UIQuad>& quads, sk::Vec2 screenSize) override;

 private:
  struct Trace;
  void DrawTrace(const Trace& trace, sk::Vec2 min, sk::Vec2 max, float scale, std::vector<sk::UIQuad>& quads) const;

  std::deque<Sample> samples_;
  std::shared_ptr<sk::Font> font_;
  bool shown_ = false;
};
