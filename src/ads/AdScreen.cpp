/*
 * Draws the network's advert list as screen quads and passes clicks back to it. Drawing and
 * clicking both go through FitTo, so a click lands on the box the player sees. The constructor
 * registers with the render and event systems, and the destructor must undo both because they hold
 * a raw pointer to this object.
 */
#include "ads/AdScreen.h"

#include <algorithm>

#include "engine/ads/AdNetwork.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"

AdScreen::AdScreen(sk::AdNetwork& network) : network_(network) {
  // The advert's lettering is baked now where it will be drawn, so the first advert shows
  // without a pause; a device that draws nothing never needs it.
  auto* render = sk::RenderSystem::Current();
  if (!render || render->Device().DrawsQueuedItems()) LoadFont();
  if (render) render->AddOverlay(this);
  if (auto* events = sk::EventSystem::Current()) events->SetCapture(this);
}

AdScreen::~AdScreen() {
  if (auto* render = sk::RenderSystem::Current()) render->RemoveOverlay(this);
  // Another object may have taken the capture since, and its claim must stay.
  if (auto* events = sk::EventSystem::Current(); events && events->Capture() == this) events->SetCapture(nullptr);
}

AdScreen::Fit AdScreen::FitTo(sk::Vec2 screenSize) {
  const sk::Vec2 reference(sk::AdOverlay::ReferenceWidth, sk::AdOverlay::ReferenceHeight);
  Fit fit;
  // The smaller ratio keeps the whole frame visible. A 2400x1080 screen gives min(1.25, 1) = 1 and
  // an offset of (240, 0), leaving equal side margins.
  fit.Scale = std::min(screenSize.x / reference.x, screenSize.y / reference.y);
  // A zero-sized screen would give scale 0, which ToReference divides by; the negated test also
  // catches NaN.
  if (!(fit.Scale > 0.0f)) fit.Scale = 1.0f;
  fit.Offset = (screenSize - reference * fit.Scale) * 0.5f;
  return fit;
}

void AdScreen::BuildOverlay(std::vector<sk::UIQuad>& quads, sk::Vec2 screenSize) {
  const sk::AdDrawList list = network_.Overlay().DrawList();
  if (list.Empty()) return;
  const Fit fit = FitTo(screenSize);
  bool first = true;
  for (const auto& box : list.Boxes) {
    sk::UIQuad quad;
    // The first box in the list is taken as the backdrop and its own rectangle is ignored, so the
    // list's order matters.
    if (first) {
      // The backdrop covers the whole screen, beyond the reference frame.
      quad.Min = sk::Vec2(0.0f);
      quad.Max = screenSize;
      first = false;
    } else {
      quad.Min = fit.ToScreen(sk::Vec2(box.Rect.x, box.Rect.y));
      quad.Max = fit.ToScreen(sk::Vec2(box.Rect.x + box.Rect.z, box.Rect.y + box.Rect.w));
    }
    quad.QuadColor = box.Fill;
    quads.push_back(quad);
  }
  // Covers the case where the constructor skipped the font; once loaded, this call does nothing.
  if (!list.Texts.empty()) LoadFont();
  for (const auto& text : list.Texts) {
    const float size = text.Size * fit.Scale;
    const sk::Vec2 measured = font_->Measure(text.Value, size);
    const sk::Vec2 center = fit.ToScreen(text.Center);
    font_->Layout(text.Value, center - measured * 0.5f, size, text.Tint, quads);
  }
}

void AdScreen::LoadFont() {
  if (!font_) font_ = sk::Font::Load(sk::Font::DefaultPath(), 64.0f);
}

bool AdScreen::CapturesPointers() const { return network_.Overlay().Visible(); }

void AdScreen::CapturedClick(sk::Vec2 screenPoint) {
  const sk::Vec2 reference = FitTo(ScreenSize()).ToReference(screenPoint);
  network_.Overlay().Click(reference.x, reference.y);
}

sk::Vec2 AdScreen::ScreenSize() const {
  if (auto* render = sk::RenderSystem::Current()) return render->ScreenSize();
  return sk::Vec2(sk::AdOverlay::ReferenceWidth, sk::AdOverlay::ReferenceHeight);
}
