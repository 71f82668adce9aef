#pragma once
// The advert on the player's screen: draws the network's full-screen advert over the game
// (above every canvas) and hands it the mouse clicks and finger taps, so its close button
// works with either. While the advert shows, the game's own interface hears no pointer.
//
// The advert is laid out in a 1920x1080 reference screen; it is scaled to fit the real
// screen and centred, its backdrop filling the whole screen, so on a wide phone it keeps
// its shape. Headless runs draw it too (screenshots), and there it closes by itself.
#include <memory>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/RenderOverlay.h"
#include "engine/scene/EngineModule.h"
#include "engine/ui/PointerCapture.h"

namespace sk {
class AdNetwork;
}

class AdScreen : public sk::EngineModule, public sk::RenderOverlay, public sk::PointerCapture {
 public:
  // Above every canvas.
  static constexpr int Order = 1 << 20;

  // Joins the engine's render system and event system (either may be missing).
  explicit AdScreen(sk::AdNetwork& network);
  ~AdScreen() override;
  AdScreen(const AdScreen&) = delete;
  AdScreen& operator=(const AdScreen&) = delete;

  // Screen pixels <-> the advert's reference pixels, for a screen of the given size.
  struct Fit {
    float Scale = 1.0f;
    sk::Vec2 Offset{0.0f};
    sk::Vec2 ToReference(sk::Vec2 screen) const { return (screen - Offset) / Scale; }
    sk::Vec2 ToScreen(sk::Vec2 reference) const { return reference * Scale + Offset; }
  };
  static Fit FitTo(sk::Vec2 screenSize);

  int OverlayOrder() const override { return Order; }
  void BuildOverlay(std::vector<sk::UIQuad>& quads, sk::Vec2 screenSize) override;

  bool CapturesPointers() const override;
  void CapturedClick(sk::Vec2 screenPoint) override;

 private:
  sk::Vec2 ScreenSize() const;
  void LoadFont();

  sk::AdNetwork& network_;
  std::shared_ptr<sk::Font> font_;
};
