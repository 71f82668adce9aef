#include "Application.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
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
#include "game/StripChart.h"
#include "game/TelemetryRecorder.h"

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
  engine_ = std::make_unique<sk::Engine>();
  // Modules run in this order every frame: input is sampled first, the physics world steps
  // inside the physics steps, scene loads happen at the frame's end.
  auto& input = engine_->AddModule<sk::Input>();
  if (!LoadTimeline(input)) return false;  // a recording's header decides how the run starts
  if (!SetUpStoreAndSeed()) return false;
  input.SetMobilePlatform(options_.Mobile);
  input.SetScreenSize(options_.Width, options_.Height);
  auto& physics = engine_->AddModule<sk::PhysicsWorld>();
  // The debug keys (inspector, physics and AI drawing) read the input Input has just sampled.
  engine_->AddModule<sk::DebugDraw>().AddOwnedSource(std::make_unique<sk::PhysicsDebugDraw>(physics));
  engine_->AddModule<sk::DebugTools>();
  if (!SetUpRendering() || !ApplyQuality()) return false;
  engine_->AddModule<sk::EventSystem>();  // after Input: it reads the pointers Input sampled
  // The advert network; in a window the player closes adverts, headless they close by themselves
  // (a replay of a windowed run waits for the recorded close, as the run did).
  auto& adverts = engine_->AddModule<sk::AdNetwork>();
  adverts.SetWindowShown(!options_.Headless || (recording_ && recording_->Windowed));
  engine_->AddModule<AdScreen>(adverts);  // after the render and event systems it joins
  sk::AudioSystem::Options audio =
      options_.Headless ? sk::AudioSystem::Options::Headless() : sk::AudioSystem::Options::Windowed();
  audio.RecordPath = options_.AudioOut;
  auto& sound = engine_->AddModule<sk::AudioSystem>(std::move(audio));
  if (!options_.AudioOut.empty() && !sound.Recorder()) return false;  // the error names the file
  auto& scenes = engine_->AddModule<sk::SceneManager>();
  if (!scenes.LoadBuildList()) return false;
  if (sk::InputTimeline* timeline = timeline_ ? timeline_.get() : script_ ? &script_->Timeline() : nullptr) {
    timeline->SetClickHandler([](const std::string& path) {
      auto* ui = sk::EventSystem::Current();
      return ui && ui->ClickPath(path);
    });
    // A recorded resize: the headless screen takes the new size, as the window did.
    timeline->SetScreenHandler([](int width, int height) {
      if (auto* device = dynamic_cast<sk::NullRenderDevice*>(&sk::RenderSystem::Current()->Device()))
        device->Resize(width, height);
    });
  }
  // In a window F4 shows speed, engine speed and slip of the last ten seconds.
  if (!options_.Headless) engine_->AddModule<StripChart>();
  if (!options_.Telemetry.empty()) {
    auto& telemetry = engine_->AddModule<TelemetryRecorder>();
    if (!telemetry.Open(options_.Telemetry)) return false;  // the error names the file
  }
  engine_->AddModule<FirstStepProbe>([this] {
    firstStepSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  });
  return true;
}

bool Application::LoadTimeline(const sk::Input& input) {
  const std::string& file = options_.Replay.empty() ? options_.Input : options_.Replay;
  if (file.empty()) return true;
  auto timeline = sk::InputTimeline::Load(file, input.Map());
  if (!timeline) return false;  // the error names the file, the entry and its line
  if (!timeline->Header().is_null()) {
    Recording recording;
    std::string error;
    if (!Recording::FromJson(timeline->Header(), file, timeline->HeaderLine(), recording, error)) {
      sk::Log::Error("Recording not used: {0}", error);
      return false;
    }
    if (!options_.Headless && options_.Replay.empty()) {
      sk::Log::Error("{0} is a recording: it replays headless (--headless --input) or in a window (--replay)", file);
      return false;
    }
    // A replay starts where the recorded run started, whatever else the command line says.
    options_.Scene = recording.Scene;
    options_.Seed = recording.Seed;
    options_.Mobile = recording.Mobile;
    options_.Width = recording.Width;
    options_.Height = recording.Height;
    options_.Autopilot = recording.Autopilot;
    recording_ = std::move(recording);
  } else if (!options_.Replay.empty()) {
    sk::Log::Error("{0} is no recording (it has no header): --replay shows a run recorded with --record", file);
    return false;
  }
  if (!options_.Headless && !recording_)
    script_ = std::make_unique<SdlEventScript>(std::move(*timeline));  // played as a player's devices
  else
    timeline_ = std::make_unique<sk::InputTimeline>(std::move(*timeline));
  return true;
}

bool Application::SetUpStoreAndSeed() {
  sk::Store& store = sk::Store::Default();
  store.SetProblemSink([](const std::string& problem) { sk::Log::Error("{0}", problem); });
  if (recording_) {
    // A replay never touches the player's saved data: it starts from the recorded values in a
    // store that keeps nothing.
    if (!options_.Prefs.empty() && options_.Prefs != ":memory:") {
      sk::Log::Error("a replay starts from the saved data it recorded and keeps nothing: leave out --prefs {0}",
                     options_.Prefs);
      return false;
    }
    store.Open(":memory:");
    for (auto it = recording_->Prefs.begin(); it != recording_->Prefs.end(); ++it) {
      if (it->is_string())
        store.SetString(it.key(), it->get<std::string>());
      else
        store.SetInt(it.key(), it->get<int32_t>());
    }
  } else {
    store.Open(options_.Prefs.empty() ? sk::Store::DefaultPath() : options_.Prefs);
  }
  // A recorded run always seeds, so its header can name the seed it ran with.
  if (!options_.Record.empty() && !options_.Seed) options_.Seed = sk::Random::DefaultSeed;
  if (options_.Seed) sk::Random::Global().Seed(*options_.Seed);
  if (!options_.Record.empty()) {
    recorder_ = std::make_unique<sk::InputRecorder>();
    recordingStart_.Seed = *options_.Seed;
    recordingStart_.Mobile = options_.Mobile;
    recordingStart_.Width = options_.Width;
    recordingStart_.Height = options_.Height;
    recordingStart_.Autopilot = options_.Autopilot;
    recordingStart_.Windowed = true;
    for (const auto& entry : store.All()) {
      if (entry.Kind == sk::Store::ValueKind::Int)
        recordingStart_.Prefs[entry.Key] = entry.IntValue;
      else
        recordingStart_.Prefs[entry.Key] = entry.TextValue;
    }
  }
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

bool Application::ApplyQuality() {
  if (options_.Quality.empty()) return true;
  auto* render = sk::RenderSystem::Current();
  const std::vector<std::string> names = render->QualityNames();
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    if (names[static_cast<size_t>(i)] == options_.Quality || std::to_string(i) == options_.Quality) {
      render->SetQuality(i);
      return true;
    }
  sk::Log::Error("no quality level \"{0}\" (there are {1})", options_.Quality, names.size());
  return false;
}

bool Application::LoadFirstScene() {
  auto* scenes = sk::SceneManager::Current();
  std::string wanted = options_.Scene.empty() ? "0" : options_.Scene;
  int index = scenes->IndexOf(wanted);
  if (index < 0) {
    sk::Log::Error("no scene \"{0}\" in the build list", wanted);
    return false;
  }
  // A recording names its scene, which stays the same scene when the build list grows.
  recordingStart_.Scene = scenes->BuildList()[static_cast<size_t>(index)].Name;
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
  if (recording_) {
    // The recorded frames at their recorded lengths (--seconds may end the replay sooner).
    for (size_t i = 0; i < recording_->Frames.size(); ++i) {
      if (options_.Seconds > 0 && sk::Time::ToSeconds(engine_->Clock().RealTimeNanos) >= options_.Seconds) return;
      if (!ReplayFrame(i)) return;
    }
    return;
  }
  const double frame = options_.FrameTime;
  const double seconds = options_.Seconds > 0 ? options_.Seconds : 1.0;
  const int64_t frames = static_cast<int64_t>(std::llround(seconds / frame));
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

bool Application::ReplayFrame(size_t frame) {
  if (!timeline_->Apply(sk::Time::ToSeconds(engine_->Clock().RealTimeNanos))) {
    failed_ = true;
    return false;
  }
  engine_->Frame(sk::Time::ToSeconds(recording_->Frames[frame]));
  return !engine_->QuitRequested();
}

void Application::RunWindowed() {
  if (recording_) {
    RunReplayWindow();
    return;
  }
  using clock = std::chrono::steady_clock;
  auto* input = sk::Input::Current();
  auto* render = sk::RenderSystem::Current();
  auto* tools = sk::DebugTools::Current();
  auto last = clock::now();
  const auto start = last;
  bool running = true;
  while (running) {
    // Input that arrives now is seen by the frame that begins at this moment of the frame clock.
    const int64_t frameStart = engine_->Clock().RealTimeNanos;
    if (script_ && !script_->Pump(frameStart, *input, [this](const sk::TimelineEvent& e) {
          if (recorder_) recorder_->Add(e);
        })) {
      failed_ = true;
      break;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && render->GetWindow())
        render->GetWindow()->ToggleFullscreen();
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        input->SetScreenSize(event.window.data1, event.window.data2);
      // A click or key on the inspector's window is not the game's: not played, not recorded.
      if (tools && tools->HandleEvent(event)) continue;
      if (recorder_) recorder_->Observe(event, *input, frameStart);
      input->HandleEvent(event);
    }
    auto now = clock::now();
    // The frame's length in whole nanoseconds, as the frame clock counts it and a recording
    // keeps it.
    const int64_t nanos = std::max<int64_t>(0, sk::Time::ToNanos(std::chrono::duration<double>(now - last).count()));
    engine_->Frame(sk::Time::ToSeconds(nanos));
    if (recorder_) recorder_->AddFrame(nanos);
    last = now;
    if (engine_->QuitRequested()) running = false;
    if (options_.Seconds > 0 && std::chrono::duration<double>(now - start).count() >= options_.Seconds) running = false;
    // Pace to the target frame rate (0: as fast as the display allows).
    double target = render->TargetFrameSeconds();
    double spent = std::chrono::duration<double>(clock::now() - now).count();
    if (target > spent) std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
  }
  if (recorder_ && !WriteRecording()) failed_ = true;
}

void Application::RunReplayWindow() {
  // The viewer's keys steer the replay and never reach the game: the recording alone drives it.
  static constexpr double Speeds[] = {0.25, 0.5, 1.0, 2.0, 4.0};
  constexpr int NormalSpeed = 2;
  // At most this many recorded frames per shown frame; a slow machine shows the replay slower.
  constexpr int MaxFramesPerShown = 8;
  using clock = std::chrono::steady_clock;
  auto* render = sk::RenderSystem::Current();
  SDL_Window* window = render->GetWindow() ? render->GetWindow()->SdlWindow() : nullptr;
  int speed = NormalSpeed;
  bool paused = false, step = false, running = true;
  double owed = 0.0;  // seconds of the recording due to be shown
  size_t frame = 0;
  auto last = clock::now();
  const auto start = last;
  std::string shownTitle;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type != SDL_KEYDOWN || event.key.repeat) continue;
      switch (event.key.keysym.sym) {
        case SDLK_SPACE:
          paused = !paused;
          break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
          speed = std::max(0, speed - 1);
          break;
        case SDLK_EQUALS:
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
          speed = std::min(static_cast<int>(std::size(Speeds)) - 1, speed + 1);
          break;
        case SDLK_1:
          speed = NormalSpeed;
          break;
        case SDLK_PERIOD:
        case SDLK_RIGHT:
          step = paused;  // one frame on, while paused
          break;
        case SDLK_F11:
          if (render->GetWindow()) render->GetWindow()->ToggleFullscreen();
          break;
        default:
          break;
      }
    }
    const auto now = clock::now();
    if (!paused) owed += std::chrono::duration<double>(now - last).count() * Speeds[speed];
    last = now;
    const bool finished = frame >= recording_->Frames.size();
    int ran = 0;
    while (!finished && frame < recording_->Frames.size() && ran < MaxFramesPerShown &&
           (step || (!paused && owed >= sk::Time::ToSeconds(recording_->Frames[frame])))) {
      owed -= paused ? 0.0 : sk::Time::ToSeconds(recording_->Frames[frame]);
      step = false;
      if (!ReplayFrame(frame++)) {
        running = false;
        break;
      }
      ++ran;
    }
    if (ran == MaxFramesPerShown) owed = 0.0;
    const std::string title =
        frame >= recording_->Frames.size()
            ? std::string("Skidline - replay finished (close the window)")
            : fmt::format("Skidline - replay {0}x{1}  [space pause, -/+ speed, 1 normal, right one frame]",
                          Speeds[speed], paused ? " paused" : "");
    if (window && title != shownTitle) {
      SDL_SetWindowTitle(window, title.c_str());
      shownTitle = title;
    }
    // A timed run (--seconds) also ends with the recording; otherwise the last frame stays up
    // until the viewer closes the window.
    if (options_.Seconds > 0 &&
        (frame >= recording_->Frames.size() || std::chrono::duration<double>(now - start).count() >= options_.Seconds))
      running = false;
    if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool Application::WriteRecording() const {
  Recording header = recordingStart_;
  header.Frames = recorder_->Frames();
  std::error_code ec;
  const auto folder = std::filesystem::path(options_.Record).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  return recorder_->Write(options_.Record, header.ToJson());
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
