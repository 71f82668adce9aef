#include "engine/debug/ImGuiLayer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/device/Window.h"

namespace sk {

namespace {

// Font height in pixels for a frame of the given height: 18 px at 720 lines, more on taller
// screens, so a panel stays readable on a 1080p monitor and on a phone.
float FontPixelsFor(int height) { return std::clamp(static_cast<float>(height) / 40.0f, 15.0f, 40.0f); }

void LoadFont(float pixels) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  const std::string path = Font::DefaultPath();
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec))
    io.Fonts->AddFontFromFileTTF(path.c_str(), pixels);
  else {
    ImFontConfig config;
    config.SizePixels = pixels;
    io.Fonts->AddFontDefault(&config);
  }
}

}  // namespace

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create(Window& window) {
  window.MakeCurrent();
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the panel's place is not kept between runs
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 6.0f;
  style.FrameRounding = 4.0f;
  style.Colors[ImGuiCol_WindowBg].w = 0.92f;
  if (!ImGui_ImplSDL2_InitForOpenGL(window.SdlWindow(), SDL_GL_GetCurrentContext())) {
    Log::Error("debug interface: the SDL back end did not start");
    ImGui::DestroyContext();
    return nullptr;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    Log::Error("debug interface: the OpenGL back end did not start");
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return nullptr;
  }
  return std::unique_ptr<ImGuiLayer>(new ImGuiLayer(window));
}

ImGuiLayer::ImGuiLayer(Window& window) : window_(window) {}

ImGuiLayer::~ImGuiLayer() {
  window_.MakeCurrent();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool ImGuiLayer::HandleEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEMOTION:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

void ImGuiLayer::DrawScreenPass(int width, int height) {
  const float pixels = FontPixelsFor(height);
  if (pixels != fontPixels_) {
    // A new atlas for the new size; the old texture goes with it.
    LoadFont(pixels);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    fontPixels_ = pixels;
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The frame's pixels, whatever size the window has: mouse positions are scaled to them.
  const float windowWidth = static_cast<float>(std::max(1, window_.Width()));
  const float windowHeight = static_cast<float>(std::max(1, window_.Height()));
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  if (io.MousePos.x > -1e30f) {
    io.MousePos.x *= static_cast<float>(width) / windowWidth;
    io.MousePos.y *= static_cast<float>(height) / windowHeight;
  }
  ImGui::NewFrame();
  if (content_) content_();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace sk
