/*
 * Records the player vehicle's speed, engine speed and wheel slip at each fixed step and draws
 * them as three scrolling bands in the top right corner of the screen. OnFixedStep fills samples_
 * whether or not the chart is shown, so switching it on reveals the seconds just before.
 * BuildOverlay lays out the panel and its texts from those samples, and DrawTrace adds the line of
 * each band. samples_ stays in time order, which both the trimming at its front and the drawing
 * depend on.
 */
#include "game/StripChart.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "game/Autopilot.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace {

sk::UIQuad Box(sk::Vec2 min, sk::Vec2 max, sk::Color color) {
  sk::UIQuad quad;
  quad.Min = min;
  quad.Max = max;
  quad.QuadColor = color;
  return quad;
}

// The top of a scale that holds `peak`: at least `floor`, else the next multiple of `step`.
float ScaleTop(float peak, float floor, float step) { return std::max(floor, std::ceil(peak / step) * step); }

}  // namespace

// One band of the chart. Value points to the member of Sample to plot, so one DrawTrace serves all
// bands. The count of three is repeated in BuildOverlay's band height and loop; another trace
// needs both changed.
struct StripChart::Trace {
  const char* Label;
  std::string Reading;
  float Top;  // the value at the band's top
  sk::Color Colour;
  float Sample::*Value;
};

StripChart::StripChart() : font_(sk::Font::Load(sk::Font::DefaultPath(), 48.0f)) {
  // Without a render system nothing is registered, and sampling works all the same.
  if (auto* render = sk::RenderSystem::Current()) render->AddOverlay(this);
}

StripChart::~StripChart() {
  // The render system was given this object's address, so it has to be withdrawn before the object
  // goes.
  if (auto* render = sk::RenderSystem::Current()) render->RemoveOverlay(this);
}

void StripChart::OnFrameBegin() {
  if (sk::Input::GetKeyDown(ToggleKey)) shown_ = !shown_;
}

void StripChart::OnFixedStep() {
  const VehicleController* vehicle = Autopilot::FindPlayerVehicle();
  if (!vehicle) return;
  Sample sample;
  sample.Time = sk::Engine::Clock().GameTimeAsDouble();
  // From m/s to km/h: 20 m/s becomes 72.
  sample.SpeedKmh = vehicle->CurrentSpeed() * 3.6f;
  if (const auto* car = dynamic_cast<const CarController*>(vehicle)) sample.Rpm = car->EngineRPM;
  // The chart follows the wheel that slips most, not an average.
  for (const sk::Ref<Wheel>& wheel : vehicle->Wheels)
    if (const Wheel* w = wheel.Get()) sample.Slip = std::max(sample.Slip, w->SlipNormalized);
  // A new scene starts its clock again: what came before is another drive.
  if (!samples_.empty() && sample.Time < samples_.back().Time) samples_.clear();
  samples_.push_back(sample);
  while (!samples_.empty() && samples_.front().Time < sample.Time - WindowSeconds) samples_.pop_front();
}

void StripChart::BuildOverlay(std::vector<sk::UIQuad>& quads, sk::Vec2 screenSize) {
  if (!shown_) return;
  // Sized from the screen's height, as a phone's landscape screen and a monitor both have room
  // across: a third of the height, kept inside the width.
  const float scale = screenSize.y / 1080.0f;
  // At 1920x1080 the scale is 1 and the panel 720 by 390. On an upright 1080x1920 screen the scale
  // is about 1.78, and the width of 1280 that it asks for is cut to 486, 45% of the screen.
  const sk::Vec2 size(std::min(720.0f * scale, screenSize.x * 0.45f), 390.0f * scale);
  const float margin = 24.0f * scale;
  const sk::Vec2 min(screenSize.x - margin - size.x, margin);
  const sk::Vec2 max = min + size;
  quads.push_back(Box(min, max, sk::Color(0.04f, 0.05f, 0.07f, 0.72f)));

  // The peaks cover only the samples still kept, so a scale shrinks again once a high value has
  // left the window.
  float peakSpeed = 0.0f, peakRpm = 0.0f;
  for (const Sample& s : samples_) {
    peakSpeed = std::max(peakSpeed, s.SpeedKmh);
    peakRpm = std::max(peakRpm, s.Rpm);
  }
  const Sample last = samples_.empty() ? Sample{} : samples_.back();
  // Tops by example: a peak of 60 km/h keeps the floor of 100, 130 km/h gives 150, and 8200 rpm
  // gives 9000. Slip has a fixed top of 1. No top can be 0, which DrawTrace relies on when
  // dividing by it.
  const Trace traces[] = {
      {"Speed", fmt::format("{0:.0f} km/h", last.SpeedKmh), ScaleTop(peakSpeed, 100.0f, 50.0f),
       sk::Color(0.35f, 0.8f, 1.0f, 1.0f), &Sample::SpeedKmh},
      {"Engine", fmt::format("{0:.0f} rpm", last.Rpm), ScaleTop(peakRpm, 8000.0f, 1000.0f),
       sk::Color(1.0f, 0.72f, 0.25f, 1.0f), &Sample::Rpm},
      {"Slip", fmt::format("{0:.2f}", last.Slip), 1.0f, sk::Color(1.0f, 0.38f, 0.42f, 1.0f), &Sample::Slip},
  };
  const float pad = 14.0f * scale;
  const float footer = 30.0f * scale;
  const float bandHeight = (size.y - 2.0f * pad - footer) / 3.0f;
  for (int i = 0; i < 3; ++i) {
    const sk::Vec2 bandMin(min.x + pad, min.y + pad + bandHeight * static_cast<float>(i));
    const sk::Vec2 bandMax(max.x - pad, bandMin.y + bandHeight - 8.0f * scale);
    quads.push_back(Box(bandMin, bandMax, sk::Color(1.0f, 1.0f, 1.0f, 0.06f)));
    // Grid: a line at half scale (the trace's range is below the labels' room).
    const float middle = (bandMin.y + 30.0f * scale + bandMax.y) * 0.5f;
    quads.push_back(Box(sk::Vec2(bandMin.x, middle), sk::Vec2(bandMax.x, middle + std::max(1.0f, scale)),
                        sk::Color(1.0f, 1.0f, 1.0f, 0.12f)));
    DrawTrace(traces[i], bandMin, bandMax, scale, quads);
    const float text = 26.0f * scale;
    const sk::Vec2 at(bandMin.x + 10.0f * scale, bandMin.y + 6.0f * scale);
    font_->Layout(fmt::format("{0}  {1}", traces[i].Label, traces[i].Reading), at, text, traces[i].Colour, quads);
    // Tops of 10 and more are printed whole and smaller ones with one decimal: 150 reads "150" and
    // the slip's 1 reads "1.0".
    const std::string top = traces[i].Top >= 1000.0f ? fmt::format("{0:.0f}", traces[i].Top)
                            : traces[i].Top >= 10.0f ? fmt::format("{0:.0f}", traces[i].Top)
                                                     : fmt::format("{0:.1f}", traces[i].Top);
    // Text is placed by its left edge, so its width is measured first to align it to the right.
    const float topWidth = font_->Measure(top, 20.0f * scale).x;
    font_->Layout(top, sk::Vec2(bandMax.x - topWidth - 8.0f * scale, bandMin.y + 4.0f * scale), 20.0f * scale,
                  sk::Color(1.0f, 1.0f, 1.0f, 0.5f), quads);
  }
  const float small = 20.0f * scale;
  const sk::Color faint(1.0f, 1.0f, 1.0f, 0.6f);
  // A fixed text: it has to be changed together with WindowSeconds.
  font_->Layout("-10 s", sk::Vec2(min.x + pad, max.y - footer), small, faint, quads);
  const char* hint = "F4 hides";
  const float hintWidth = font_->Measure(hint, small).x;
  font_->Layout(hint, sk::Vec2((min.x + max.x - hintWidth) * 0.5f, max.y - footer), small, faint, quads);
  const float nowWidth = font_->Measure("now", small).x;
  font_->Layout("now", sk::Vec2(max.x - pad - nowWidth, max.y - footer), small, faint, quads);
}

void StripChart::DrawTrace(const Trace& trace, sk::Vec2 min, sk::Vec2 max, float scale,
                           std::vector<sk::UIQuad>& quads) const {
  if (samples_.empty()) return;
  // Time is measured from the newest sample, not from the clock, so the trace ends at the right
  // edge and stands still when no samples arrive.
  const double now = samples_.back().Time;
  // The band's top holds its labels; a trace at the top of its scale runs just below them.
  const float labelRoom = 30.0f * scale;
  const float width = max.x - min.x, height = max.y - min.y - labelRoom;
  const float thickness = std::max(1.5f, 2.5f * scale);
  auto pointOf = [&](const Sample& s) {
    // The newest sample lies at the right edge, one half a window old in the middle and one a full
    // window old at the left edge.
    const float x = max.x - static_cast<float>((now - s.Time) / WindowSeconds) * width;
    const float share = std::clamp(s.*trace.Value / trace.Top, 0.0f, 1.0f);
    // Y grows downwards. A share of 1 gives min.y + labelRoom, just below the labels, and a share
    // of 0 gives max.y - thickness, so the line's full thickness stays inside the band.
    return sk::Vec2(x, max.y - share * (height - thickness) - thickness);
  };
  // A line of short segments: from each sample to the next, a box spanning both heights.
  sk::Vec2 previous = pointOf(samples_.front());
  for (const Sample& s : samples_) {
    const sk::Vec2 p = pointOf(s);
    const sk::Vec2 from(std::min(previous.x, p.x), std::min(previous.y, p.y));
    // The added thickness keeps a level stretch visible, where both heights are equal, and the
    // half thickness to the right makes neighbouring boxes overlap. The first sample is paired
    // with itself and gives a small box.
    const sk::Vec2 to(std::max(previous.x + thickness * 0.5f, p.x + thickness * 0.5f),
                      std::max(previous.y, p.y) + thickness);
    quads.push_back(Box(sk::Vec2(std::max(from.x, min.x), from.y), to, trace.Colour));
    previous = p;
  }
}
