#pragma once
// The game window and its OpenGL 3.3 core context (SDL2). Works on a desktop, under Xvfb and
// with no display at all (SDL_VIDEODRIVER=offscreen, EGL). Frame pacing is the caller's.
#include <memory>
#include <string>

struct SDL_Window;

namespace sk {

struct WindowSettings {
  std::string Title = "Skidline";
  int Width = 1280;
  int Height = 720;
  bool Resizable = true;
  bool Fullscreen = false;  // desktop-sized borderless fullscreen
  bool Hidden = false;
  bool VSync = false;
};

class Window {
 public:
  // Opens the window and makes its context current. On failure returns null and sets error
  // to a text that says what failed and what SDL answered.
  static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size in window coordinates and in pixels of the drawable (they differ on high-DPI).
  int Width() const;
  int Height() const;
  int DrawableWidth() const;
  int DrawableHeight() const;

  void SetTitle(const std::string& title);
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
  bool IsFullscreen() const;
  void SetSize(int width, int height);

  // Returns false where the driver refuses (Xvfb refuses 0; harmless).
  bool SetVSync(bool on);
  void SwapBuffers();
  void MakeCurrent();

  // Keeps the display from blanking, locking or starting its screen saver while the program
  // runs (true), or leaves that to the system again (false). Applied at once when the video
  // system is up and remembered for windows opened later; headless there is no display and
  // nothing happens.
  static void SetKeepScreenAwake(bool keepAwake);
  static bool KeepScreenAwake();

  // "offscreen", "x11", "wayland", ...
  std::string VideoDriver() const;
  // The GL version and renderer strings of the context.
  const std::string& GlDescription() const { return glDescription_; }
  SDL_Window* SdlWindow() const { return window_; }

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string glDescription_;
};

}  // namespace sk
