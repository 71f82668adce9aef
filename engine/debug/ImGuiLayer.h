#pragma once
// Dear ImGui on the game's window: its context, the SDL2 platform and OpenGL 3 drawing back ends
// (both shipped in the library), the DejaVu font at a size readable on a phone and a 1080p
// screen, and the frame: the layer is a screen pass, so its windows draw over the finished
// frame and show in screenshots. Windows are added by whoever draws them (the inspector panel).
// Nothing else of the engine or the game includes ImGui.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/ScreenPass.h"

union SDL_Event;

namespace sk {

class Window;

class ImGuiLayer : public ScreenPass {
 public:
  // Null (with an error line) when the back ends cannot start on this window's context.
  static std::unique_ptr<ImGuiLayer> Create(Window& window);
  ~ImGuiLayer() override;
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Hands a window event to ImGui; true when ImGui takes it (a click or key over its windows),
  // so the game should not see it.
  bool HandleEvent(const SDL_Event& event);
  // What the layer draws each frame, between ImGui's NewFrame and Render.
  void SetContent(std::function<void()> content) { content_ = std::move(content); }

  void DrawScreenPass(int width, int height) override;

 private:
  explicit ImGuiLayer(Window& window);

  Window& window_;
  std::function<void()> content_;
  float fontPixels_ = 0.0f;
};

}  // namespace sk
