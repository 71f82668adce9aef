#include "Application.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "Report.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/AssetPaths.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/InputTimeline.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"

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
  if (options_.Headless)
    RunHeadless();
  else
    RunWindowed();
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
  engine_->AddModule<sk::AudioSystem>(options_.Headless ? sk::AudioSystem::Options::Headless()
                                                       : sk::AudioSystem::Options::Windowed());
  auto& scenes = engine_->AddModule<sk::SceneManager>();
  if (!scenes.LoadBuildList()) return false;
  if (!options_.Input.empty()) {
    auto timeline = sk::InputTimeline::Load(options_.Input, input.Map());
    if (!timeline) return false;  // the error names the file and the entry
    timeline_ = std::make_unique<sk::InputTimeline>(std::move(*timeline));
  }
  engine_->AddModule<FirstStepProbe>([this] {
    firstStepSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  });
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
  }
}

void Application::RunWindowed() {
  // Until the window module is in, a windowed run plays at real pace for --seconds (or 10 s).
  using clock = std::chrono::steady_clock;
  const double seconds = options_.Seconds > 0 ? options_.Seconds : 10.0;
  auto last = clock::now();
  const auto end = last + std::chrono::duration<double>(seconds);
  while (clock::now() < end) {
    auto now = clock::now();
    engine_->Frame(std::chrono::duration<double>(now - last).count());
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

bool Application::WriteReport() const {
  if (options_.Report.empty()) return true;
  ReportTiming timing;
  timing.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  timing.CpuSeconds = Report::CpuSeconds();
  timing.FirstStepSeconds = firstStepSeconds_;
  timing.PeakRssMb = Report::PeakRssMb();
  std::ofstream out(options_.Report);
  if (!out) {
    sk::Log::Error("cannot write the report to {0}", options_.Report);
    return false;
  }
  out << Report::Build(timing).dump(2) << "\n";
  return static_cast<bool>(out);
}
