/*
 * Opens an SDL window with an OpenGL 3.3 core context and forwards size, fullscreen, swap and
 * title requests to SDL. Creation runs in stages, and a failure at any stage returns null while
 * the half-built object's destructor releases what already exists. Each Window holds one count on
 * SDL's video subsystem. The screen-awake wish is shared by the whole process and outlives any
 * window.
 */
#include "engine/render/device/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>

namespace sk {

namespace {

// The wish of SetKeepScreenAwake; the video system itself keeps the screen awake by default.
bool keepScreenAwake = false;

// Without video there is nothing to switch, so the wish just waits in keepScreenAwake.
void ApplyScreenSaver() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (keepScreenAwake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowSettings& settings, std::string& error) {
  // A failure here returns before a Window exists, so its destructor cannot drop a count that was
  // never taken.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = fmt::format("cannot start SDL video: {0}", SDL_GetError());
    return nullptr;
  }
  // From here every early return lets the destructor undo the video start. The private constructor
  // rules out std::make_unique.
  std::unique_ptr<Window> window(new Window());

  // Attributes must be set before the window is created, because SDL picks its pixel format from
  // them; the reset clears what an earlier window left behind.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.Resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= settings.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // A width or height of zero or less becomes 1.
  window->window_ = SDL_CreateWindow(settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, settings.Width), std::max(1, settings.Height), flags);
  if (!window->window_) {
    // The driver name can be null, which must not reach the formatter as a string.
    const char* driver = SDL_GetCurrentVideoDriver();
    error = fmt::format("cannot open a {0}x{1} window (video driver {2}): {3}", settings.Width, settings.Height,
                        driver ? driver : "none", SDL_GetError());
    return nullptr;
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (!window->context_) {
    error = fmt::format("cannot create an OpenGL 3.3 core context (video driver {0}): {1}", window->VideoDriver(),
                        SDL_GetError());
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(window->window_, window->context_) != 0) {
    error = fmt::format("cannot make the OpenGL context current: {0}", SDL_GetError());
    return nullptr;
  }
  // Epoxy reports 10 × major + minor, so 4.6 is 46, and needs a current context to ask; hence this
  // follows SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    error = fmt::format("OpenGL 3.3 is needed; the context offers {0}.{1}", epoxy_gl_version() / 10,
                        epoxy_gl_version() % 10);
    return nullptr;
  }
  // glGetString returns null on error, and "?" stands in for it.
  auto text = [](GLenum name) {
    const GLubyte* value = glGetString(name);
    return value ? reinterpret_cast<const char*>(value) : "?";
  };
  window->glDescription_ = fmt::format("OpenGL {0} ({1})", text(GL_VERSION), text(GL_RENDERER));
  // The result is ignored: a driver that refuses the interval does not make creation fail.
  window->SetVSync(settings.VSync);
  // Only a true wish is applied again; otherwise SDL's own default stays in force.
  if (keepScreenAwake) ApplyScreenSaver();
  return window;
}

// Releases in reverse order of creation, with checks because Create may have stopped before the
// window or the context existed.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

// Falls back to the size in window coordinates when SDL reports no drawable pixels.
int Window::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w > 0 ? w : Width();
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h > 0 ? h : Height();
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::SetFullscreen(bool fullscreen) {
  SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// SDL's desktop flag contains the plain fullscreen bit, so this is true for either kind of
// fullscreen.
bool Window::IsFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::SetSize(int width, int height) { SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height)); }

// The swap interval belongs to the current context, so this window's context must be current.
bool Window::SetVSync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::SetKeepScreenAwake(bool keepAwake) {
  keepScreenAwake = keepAwake;
  ApplyScreenSaver();
}

bool Window::KeepScreenAwake() { return keepScreenAwake; }

std::string Window::VideoDriver() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

}  // namespace sk
