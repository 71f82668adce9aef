/*
 * Turns two keys into switches for the inspector and the debug drawing. The ImGui layer is created
 * on the first opening that finds a window, then kept and only added to or removed from the render
 * system's screen passes.
 */
#include "engine/debug/DebugTools.h"

#include "engine/debug/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/Window.h"
#include "engine/scene/DebugDraw.h"
#include "engine/scene/Engine.h"

namespace sk {

DebugTools::DebugTools() = default;

// The render system was given a plain pointer to the layer, so it is taken out before layer_ is
// destroyed.
DebugTools::~DebugTools() {
  if (layer_)
    if (RenderSystem* render = RenderSystem::Current()) render->RemoveScreenPass(layer_.get());
}

DebugTools* DebugTools::Current() { return Engine::Exists() ? Engine::Get().GetModule<DebugTools>() : nullptr; }

void DebugTools::OnFrameBegin() {
  if (Input::GetKeyDown(InspectorKey)) SetInspectorOpen(!open_);
  if (Input::GetKeyDown(DebugDrawKey))
    if (DebugDraw* draw = DebugDraw::Current()) draw->Toggle();
}

void DebugTools::SetInspectorOpen(bool open) {
  open_ = open;
  RenderSystem* render = RenderSystem::Current();
  Window* window = render ? render->GetWindow() : nullptr;
  // A failed creation is remembered in layerFailed_, so later key presses do not try again.
  if (open_ && !layer_ && !layerFailed_ && window) {
    layer_ = ImGuiLayer::Create(*window);
    layerFailed_ = !layer_;
    if (layer_) layer_->SetContent([this] { panel_.Draw(); });
  }
  if (!layer_ || !render) return;
  if (open_)
    render->AddScreenPass(layer_.get());
  else
    render->RemoveScreenPass(layer_.get());
}

bool DebugTools::HandleEvent(const SDL_Event& event) { return open_ && layer_ && layer_->HandleEvent(event); }

}  // namespace sk
