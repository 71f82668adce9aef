#include "Application.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Report.h"
#include "ads/AdScreen.h"
#include "engine/ads/AdNetwork.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/SceneManager.h"
#include "engine/debug/DebugTools.h"
#include "engine/input/Input.h"
#include "engine/input/InputTimeline.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/GLRenderDevice.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/render/device/Window.h"
#include "engine/scene/DebugDraw.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/EventSystem.h"
#include "game/Autopilot.h"

namespace {

// Notes the moment of the first physics step, for the report.
class FirstStepProbe : public sk::EngineModule {
 public:
  explicit FirstStepProbe(std::function<void()> onFirst) : onFirst_(std::move(onFirst)) {}
  void OnFixedStep() override {
    if (onFirst_) {
      onFirst_();
      onFirst_ = nullptr;
    }
  }

 private:
  std::function<void()> onFirst_;
};

bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

extern const std::chrono::steady_clock::time_point ProcessStart;

Application::Application(Options options) : options_(std::move(options)), started_(ProcessStart) {}

Application::~Application() = default;

int Application::Run() {
  if (!options_.Headless && !HasDisplay()) {
    std::fprintf(stderr,
                 "skidline: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                 "Run it on a desktop, under xvfb-run -a, or without a window: skidline --headless --scene "
                 "test_track --seconds 10 --report report.json\n");
    return 2;
  }
  if (!SetUp()) return 1;
  if (!LoadFirstScene()) return 1;
  if (options_.Autopilot) StartAutopilot();
  if (options_.Headless)
    RunHeadless();
  else
    RunWindowed();
  if (!options_.Screenshot.empty() && !sk::RenderSystem::Current()->Screenshot(options_.Screenshot)) failed_ = true;
  if (!WriteReport()) return 1;
  return failed_ ? 1 : 0;
}

bool Application::SetUp() {
  if (!options_.Assets.empty()) sk::AssetPaths::SetRoot(options_.Assets);
  sk::Store& store = sk::Store::Default();
  store.SetProblemSink([](const std::string& problem) { sk::Log::Error("{0}", problem); });
  store.Open(options_.Prefs.empty() ? sk::Store::DefaultPath() : options_.Prefs);
  if (options_.Seed) sk::Random::Global().Seed(*options_.Seed);

  engine_ = std::make_unique<sk::Engine>();
  // Modules run in this order every frame: input is sampled first, the physics world steps
  // inside the physics steps, scene loads happen at the frame's end.
  auto& input = engine_->AddModule<sk::Input>();
  input.SetMobilePlatform(options_.Mobile);
  input.SetScreenSize(options_.Width, options_.Height);
  auto& physics = engine_->AddModule<sk::PhysicsWorld>();
  // The debug keys (inspector, physics and AI drawing) read the input Input has just sampled.
  engine_->AddModule<sk::DebugDraw>().AddOwnedSource(std::make_unique<sk::PhysicsDebugDraw>(physics));
  engine_->AddModule<sk::DebugTools>();
  if (!SetUpRendering()) return false;
  engine_->AddModule<sk::EventSystem>();  // after Input: it reads the pointers Input sampled
  // The advert network; in a window the player closes adverts, headless they close by themselves.
  auto& adverts = engine_->AddModule<sk::AdNetwork>();
  adverts.SetWindowShown(!options_.Headless);
  engine_->AddModule<AdScreen>(adverts);  // after the render and event systems it joins
  sk::AudioSystem::Options audio =
      options_.Headless ? sk::AudioSystem::Options::Headless() : sk::AudioSystem::Options::Windowed();
  audio.RecordPath = options_.AudioOut;
  auto& sound = engine_->AddModule<sk::AudioSystem>(std::move(audio));
  if (!options_.AudioOut.empty() && !sound.Recorder()) return false;  // the error names the file
  auto& scenes = engine_->AddModule<sk::SceneManager>();
  if (!scenes.LoadBuildList()) return false;
  if (!options_.Input.empty()) {
    auto timeline = sk::InputTimeline::Load(options_.Input, input.Map());
    if (!timeline) return false;  // the error names the file and the entry
    timeline_ = std::make_unique<sk::InputTimeline>(std::move(*timeline));
    timeline_->SetClickHandler([](const std::string& path) {
      auto* ui = sk::EventSystem::Current();
      return ui && ui->ClickPath(path);
    });
  }
  engine_->AddModule<FirstStepProbe>([this] {
    firstStepSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  });
  return true;
}

bool Application::SetUpRendering() {
  // A window with GL for play and for screenshots; headless runs without a screenshot use the
  // null device, which culls and counts exactly as GL does but draws nothing.
  const bool needPixels = !options_.Headless || !options_.Screenshot.empty();
  if (!needPixels) {
    // Nothing is drawn: the device keeps no draw lists and builds no interface quads.
    auto device = std::make_unique<sk::NullRenderDevice>(options_.Width, options_.Height);
    device->SetKeepsDrawLists(false);
    engine_->AddModule<sk::RenderSystem>(std::move(device));
    return true;
  }
  if (options_.Headless) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  sk::WindowSettings settings;
  settings.Width = options_.Width;
  settings.Height = options_.Height;
  settings.Hidden = options_.Headless;
  std::string error;
  auto window = sk::Window::Create(settings, error);
  std::unique_ptr<sk::GLRenderDevice> device = window ? sk::GLRenderDevice::Create(*window, error) : nullptr;
  if (!device) {
    sk::Log::Error("cannot open a window for drawing: {0}", error);
    return false;
  }
  if (!options_.Headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    sk::Log::Warning("gamepads unavailable: {0}", SDL_GetError());
  engine_->AddModule<sk::RenderSystem>(std::move(device), std::move(window));
  return true;
}

bool Application::LoadFirstScene() {
  auto* scenes = sk::SceneManager::Current();
  std::string wanted = options_.Scene.empty() ? "0" : options_.Scene;
  int index = scenes->IndexOf(wanted);
  if (index < 0) {
    sk::Log::Error("no scene \"{0}\" in the build list", wanted);
    return false;
  }
  return scenes->LoadSceneNow(index);
}

void Application::StartAutopilot() {
  // Made after the scene's objects, so it starts after the level has chosen the player's car and
  // bound the rig; it outlives scene changes and takes each new level's car in turn.
  sk::GameObject* object = sk::GameObject::Create("Autopilot");
  object->AddComponent<Autopilot>();
  sk::GameObject::DontDestroyOnLoad(object);
}

void Application::RunHeadless() {
  const double frame = options_.FrameTime;
  const int64_t frames = static_cast<int64_t>(std::llround(options_.Seconds / frame));
  for (int64_t i = 0; i < frames; ++i) {
    // Timeline events at t apply before the first frame that begins at or after t.
    if (timeline_ && !timeline_->Apply(sk::Time::ToSeconds(engine_->Clock().RealTimeNanos))) {
      failed_ = true;
      return;
    }
    engine_->Frame(frame);
    if (engine_->QuitRequested()) return;
  }
}

void Application::RunWindowed() {
  using clock = std::chrono::steady_clock;
  auto* input = sk::Input::Current();
  auto* render = sk::RenderSystem::Current();
  auto* tools = sk::DebugTools::Current();
  auto last = clock::now();
  const auto start = last;
  bool running = true;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && render->GetWindow())
        render->GetWindow()->ToggleFullscreen();
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        input->SetScreenSize(event.window.data1, event.window.data2);
      if (tools && tools->HandleEvent(event)) continue;  // a click or key on the inspector's window
      input->HandleEvent(event);
    }
    auto now = clock::now();
    engine_->Frame(std::chrono::duration<double>(now - last).count());
    last = now;
    if (engine_->QuitRequested()) running = false;
    if (options_.Seconds > 0 && std::chrono::duration<double>(now - start).count() >= options_.Seconds) running = false;
    // Pace to the target frame rate (0: as fast as the display allows).
    double target = render->TargetFrameSeconds();
    double spent = std::chrono::duration<double>(clock::now() - now).count();
    if (target > spent) std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
  }
}

bool Application::WriteReport() const {
  if (options_.Report.empty()) return true;
  ReportTiming timing;
  timing.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  timing.CpuSeconds = Report::CpuSeconds();
  timing.FirstStepSeconds = firstStepSeconds_;
  timing.PeakRssMb = Report::PeakRssMb();
  // Texts from data or saved values may hold bytes that are not UTF-8: they are written as
  // U+FFFD rather than failing the whole report.
  const std::string text = Report::Build(timing).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::error_code ec;
  const auto folder = std::filesystem::path(options_.Report).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  std::ofstream out(options_.Report, std::ios::binary);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (out) out.close();  // the bytes reach the file (or fail: a full disk) here, not before
  if (!out) {
    sk::Log::Error("cannot write the report to {0}: {1}", options_.Report, std::strerror(errno));
    return false;
  }
  return true;
}
