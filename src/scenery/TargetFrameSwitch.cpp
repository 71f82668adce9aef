/*
 * Sets a frame-rate cap at start, swaps it on each click and writes the result as text. The render
 * system holds the cap, so ShowCap runs after each change and reads the value back; no copy is
 * kept here.
 */
#include "scenery/TargetFrameSwitch.h"

#include <fmt/format.h>

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace {

constexpr int MobileCap = 30;
constexpr int DesktopCap = 60;

}  // namespace

// Gives 0 without a render system, and the text then reads "Max FPS: 0".
int TargetFrameSwitch::TargetFrameRate() {
  if (const auto* render = sk::RenderSystem::Current()) return render->TargetFrameRate();
  return 0;
}

void TargetFrameSwitch::SetTargetFrameRate(int framesPerSecond) {
  if (auto* render = sk::RenderSystem::Current()) render->SetTargetFrameRate(framesPerSecond);
}

void TargetFrameSwitch::Start() {
  SetTargetFrameRate(sk::Input::IsMobilePlatform() ? MobileCap : DesktopCap);
  ShowCap();
}

void TargetFrameSwitch::HandlePointerClick(const sk::PointerEvent&) {
  // Any cap other than 60, not just 30, goes to 60.
  SetTargetFrameRate(TargetFrameRate() == DesktopCap ? MobileCap : DesktopCap);
  ShowCap();
}

void TargetFrameSwitch::ShowCap() {
  if (CurrentFpsText) CurrentFpsText->SetText(fmt::format("Max FPS: {0}", TargetFrameRate()));
}

void TargetFrameSwitch::Reflect(sk::Reflector<TargetFrameSwitch>& r) {
  r.Field("CurrentFpsText", &TargetFrameSwitch::CurrentFpsText);
}

SK_REGISTER_TYPE(TargetFrameSwitch);
