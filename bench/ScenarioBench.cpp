// The headless AI race on the test track. The test_track scene of the build list runs as the
// headless game runs it (input, physics, the null render device, UI events, discarded audio,
// the scene manager; frames of 1/60 s, physics steps of 0.02 s) with 0, 1, 4, 8, 32 and 100 AI
// race cars: RaceAIControl drivers on the car templates (sports car and pickup in turn)
// following the scene's AIPath. The scene's own AI cars take part; more are spawned on the
// route, evenly spaced so that 32 fit on one lap (a smaller field is a shorter queue of the
// same spacing). A field too large for one file round the lap starts two abreast, staggered
// left and right of the route. A scene without a path gets one round the loop road, built
// from its segments.
// Each race is timed for 60 s of game time after the first frame: wall and processor time,
// the real-time factor, and processor milliseconds per car per simulated second, both as the
// whole run's cost shared among the cars and as the cost on top of the run without AI cars.
// Every field races three times from the same seed (the same race each time); the table keeps
// the cheapest run, and the mean progress per car and the resets show the cars really raced.
//
// Then start-up: the game binary beside the bench folder is run headless on the test track for
// one second, five times; its report gives the time from process start to the first physics
// step and the peak resident memory.
//
// --assets=DIR runs both on another copy of the assets (a fixed snapshot, so that builds can
// be compared while the scene is being worked on).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Stopwatch.h"
#include "ai/AIPath.h"
#include "ai/RaceAIConfigAsset.h"
#include "ai/RaceAIControl.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/store/Store.h"
#include "engine/ui/EventSystem.h"
#include "vehicle/CarController.h"

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;  // the headless runner's frame
constexpr double RaceSeconds = 60.0;
constexpr int SingleFileCars = 32;
constexpr uint64_t RaceSeed = 1;
// Route slots: one lap holds a few more than the field, so slots taken by cars that already
// stand on the route still leave enough. Up to 32 cars the slots are those of a 32-car queue.
constexpr int SpareSlots = 4;
constexpr float SlotClearance = 8.0f;  // m from any car already there, in single file
// Two abreast: each slot half a lane to the left or right of the route in turn, and the
// clearance that leaves room for the diagonal neighbours.
constexpr float StaggerOffset = 2.0f;         // m from the route's line
constexpr float StaggeredClearance = 5.0f;    // m
constexpr float MinSingleFileSpacing = 9.0f;  // m along the route between two cars in one file
const char* const CarTemplates[] = {"templates/cars/SportsCar.json", "templates/cars/Pickup.json"};

// The loop road's path, for a scene that has none yet: a waypoint on top of the middle of
// every segment of "Loop", in their order, with room to overtake on the 16 m road and a limit
// a car holds through the 95 m bend.
constexpr float LoopOvertakeZone = 5.0f;
constexpr float LoopSpeedLimit = 25.0f;

AIPath* LoopPathFromRoad() {
  sk::GameObject* loop = sk::GameObject::Find("Loop");
  if (!loop || loop->GetTransform().ChildCount() < 3) return nullptr;
  sk::GameObject* object = sk::GameObject::Create("BenchLoopPath");
  object->SetActive(false);
  auto* path = object->AddComponent<AIPath>();
  path->LoopedPath = true;
  int index = 0;
  for (sk::Transform* segment : loop->GetTransform().Children()) {
    const auto* box = segment->GetGameObject().GetComponent<sk::BoxCollider>();
    const float top = box ? box->Size().y * 0.5f : 0.0f;
    sk::GameObject* point = sk::GameObject::Create("Waypoint_" + std::to_string(index++), &object->GetTransform());
    point->GetTransform().SetPosition(segment->Position() + sk::Vec3(0.0f, top, 0.0f));
    path->Waypoints.emplace_back(&point->GetTransform(), LoopOvertakeZone, LoopOvertakeZone, LoopSpeedLimit);
  }
  object->SetActive(true);
  return path;
}

struct RaceFigures {
  double WallSeconds = 0.0;
  double CpuSeconds = 0.0;
  double MeanProgress = 0.0;  // m along the route per car
  int Resets = 0;
  bool ScenePath = false;
};

std::map<int, RaceFigures>& Races() {
  static std::map<int, RaceFigures> figures;
  return figures;
}

// The headless game on the test track with `cars` AI race cars, after its first frame.
class RaceScenario {
 public:
  explicit RaceScenario(int cars) {
    sk::Log::Get().Echo = false;
    const int errorsBefore = sk::Log::Get().ErrorCount();
    sk::Store::Default().Open(":memory:");
    sk::Random::Global().Seed(RaceSeed);  // every repetition races the same race
    // The modules of the headless runner, in its order.
    engine.AddModule<sk::Input>();
    engine.AddModule<sk::PhysicsWorld>();
    auto device = std::make_unique<sk::NullRenderDevice>(1280, 720);
    device->SetKeepsDrawLists(false);
    engine.AddModule<sk::RenderSystem>(std::move(device));
    engine.AddModule<sk::EventSystem>();
    engine.AddModule<sk::AudioSystem>(sk::AudioSystem::Options::Headless());
    auto& scenes = engine.AddModule<sk::SceneManager>();
    if (!scenes.LoadBuildList() || !scenes.LoadSceneNow(scenes.IndexOf("test_track"))) {
      Error = "test_track did not load: " + scenes.LastError();
      return;
    }
    path_ = ScenePath();
    ScenePathUsed = path_ != nullptr;
    if (!path_) path_ = LoopPathFromRoad();
    if (!path_ || !path_->HasRoute()) {
      Error = "no AI path on the test track and no loop road to build one from";
      return;
    }
    if (!path_->AIConfigAsset) config_ = std::make_shared<RaceAIConfigAsset>();
    if (!FieldOf(cars)) return;
    engine.Frame(FrameSeconds);  // the drivers' start step
    if (sk::Log::Get().ErrorCount() > errorsBefore)
      Error = "errors while starting: " + sk::Log::Get().LastErrors(1).front();
    for (RaceAIControl* driver : drivers_) startProgress_.push_back(driver->ProgressDistance);
  }

  void Run(double seconds) {
    const auto frames = static_cast<long long>(std::llround(seconds / FrameSeconds));
    for (long long i = 0; i < frames; ++i) engine.Frame(FrameSeconds);
  }

  double MeanProgress() const {
    if (drivers_.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < drivers_.size(); ++i) sum += drivers_[i]->ProgressDistance - startProgress_[i];
    return sum / static_cast<double>(drivers_.size());
  }
  int Resets() const { return *resets_; }

  sk::Engine engine;
  std::string Error;  // empty when the race is ready
  bool ScenePathUsed = false;

 private:
  static AIPath* ScenePath() {
    for (AIPath* path : sk::GameObject::FindObjectsOfType<AIPath>())
      if (path->HasRoute()) return path;
    return nullptr;
  }

  // Keeps the first `cars` AI race cars of the scene, switches off the others, and spawns the
  // rest on free route slots.
  bool FieldOf(int cars) {
    for (RaceAIControl* driver : sk::GameObject::FindObjectsOfType<RaceAIControl>()) {
      if (static_cast<int>(drivers_.size()) < cars)
        Enter(driver);
      else
        driver->GetGameObject().SetActive(false);
    }
    const int slots = std::max(SingleFileCars, cars) + SpareSlots;
    const float spacing = path_->Length() / static_cast<float>(slots);
    const bool staggered = spacing < MinSingleFileSpacing;
    clearance_ = staggered ? StaggeredClearance : SlotClearance;
    int spawned = 0;
    for (int slot = 0; slot < slots && static_cast<int>(drivers_.size()) < cars; ++slot) {
      const RoutePoint point = path_->GetRoutePoint(spacing * static_cast<float>(slot));
      sk::Vec3 position = point.Position;
      if (staggered) {
        const sk::Vec3 right = glm::normalize(sk::Vec3(point.Direction.z, 0.0f, -point.Direction.x));
        position += right * (slot % 2 ? StaggerOffset : -StaggerOffset);
      }
      if (Taken(position)) continue;
      const float yaw = std::atan2(point.Direction.x, point.Direction.z) * 180.0f / 3.14159265f;
      sk::Json description = {{"template", CarTemplates[spawned % 2]},
                              {"name", "AI_Car_Bench_" + std::to_string(spawned)},
                              {"position", {position.x, position.y + 0.05f, position.z}},
                              {"rotation", {0.0f, yaw, 0.0f}}};
      sk::GameObject* car = sk::SceneLoader::Instantiate(description, "ScenarioBench");
      if (!car || !car->GetComponent<CarController>()) {
        Error = "cannot build " + std::string(CarTemplates[spawned % 2]);
        return false;
      }
      auto* driver = car->AddComponent<RaceAIControl>();
      driver->AIPath = path_;
      if (config_) driver->AIConfigAsset = sk::AssetRef<BaseAIConfigAsset>(config_);
      Enter(driver);
      ++spawned;
    }
    if (static_cast<int>(drivers_.size()) < cars) {
      Error = "the route has room for " + std::to_string(drivers_.size()) + " cars, not " + std::to_string(cars);
      return false;
    }
    return true;
  }

  void Enter(RaceAIControl* driver) {
    if (!driver->AIConfigAsset && config_) driver->AIConfigAsset = sk::AssetRef<BaseAIConfigAsset>(config_);
    if (auto* car = driver->GetGameObject().GetComponent<CarController>())
      car->ResetVehicleAction.Add([count = resets_] { ++*count; });
    drivers_.push_back(driver);
  }

  bool Taken(const sk::Vec3& position) const {
    for (CarController* car : sk::GameObject::FindObjectsOfType<CarController>()) {
      const sk::Vec3 d = car->GetTransform().Position() - position;
      if (d.x * d.x + d.z * d.z < clearance_ * clearance_) return true;
    }
    return false;
  }

  AIPath* path_ = nullptr;
  std::shared_ptr<RaceAIConfigAsset> config_;
  std::vector<RaceAIControl*> drivers_;
  std::vector<float> startProgress_;
  float clearance_ = SlotClearance;
  std::shared_ptr<int> resets_ = std::make_shared<int>(0);
};

void BM_TestTrackRace(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  RaceScenario scenario(cars);
  if (!scenario.Error.empty()) {
    state.SkipWithError(scenario.Error.c_str());
    return;
  }
  bench::Stopwatch stopwatch;
  for (auto _ : state) {
    stopwatch.Start();
    scenario.Run(RaceSeconds);
    stopwatch.Stop();
  }
  // Of the repetitions, the table keeps the cheapest run: on a shared machine the others
  // carry time that was not the race's.
  const double wall = stopwatch.WallSeconds() / static_cast<double>(stopwatch.Laps());
  const double cpu = stopwatch.CpuSeconds() / static_cast<double>(stopwatch.Laps());
  RaceFigures& figures = Races()[cars];
  if (figures.CpuSeconds == 0.0 || cpu < figures.CpuSeconds) {
    figures.WallSeconds = wall;
    figures.CpuSeconds = cpu;
  }
  figures.MeanProgress = scenario.MeanProgress();
  figures.Resets = scenario.Resets();
  figures.ScenePath = scenario.ScenePathUsed;
  state.counters["real_time_factor"] = RaceSeconds / wall;
  state.counters["cpu_s"] = cpu;
  if (cars > 0) state.counters["cpu_ms_per_car_s"] = cpu * 1e3 / cars / RaceSeconds;
  state.counters["progress_m"] = figures.MeanProgress;
}

// --- start-up -----------------------------------------------------------------------------------

struct StartUpFigures {
  std::vector<double> FirstStepSeconds;
  std::vector<double> PeakRssMb;
};

StartUpFigures& StartUps() {
  static StartUpFigures figures;
  return figures;
}

// The game binary: the build folder's, one up from the bench programs.
std::filesystem::path GameBinary() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "skidline";
}

void BM_StartUpHeadless(benchmark::State& state) {
  const std::filesystem::path binary = GameBinary();
  if (!std::filesystem::exists(binary)) {
    state.SkipWithError(("no game binary at " + binary.string()).c_str());
    return;
  }
  const std::filesystem::path report =
      std::filesystem::temp_directory_path() / ("skidline-startup-" + std::to_string(getpid()) + ".json");
  const std::string command = "\"" + binary.string() +
                              "\" --headless --scene test_track --seconds 1 --prefs :memory: --report \"" +
                              report.string() + "\" --assets \"" + sk::AssetPaths::Root() + "\" > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the game's headless run failed");
      break;
    }
    std::ifstream file(report);
    const sk::Json r = sk::Json::parse(file, nullptr, false);
    if (r.is_discarded() || !r.contains("timing")) {
      state.SkipWithError("the game's report has no timing");
      break;
    }
    StartUps().FirstStepSeconds.push_back(r["timing"]["firstStepSeconds"].get<double>());
    StartUps().PeakRssMb.push_back(r["timing"]["peakRssMb"].get<double>());
  }
  std::filesystem::remove(report);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Three 60 s races per field; the empty field is the scene's own cost.
BENCHMARK(BM_TestTrackRace)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(32)
    ->Arg(100)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpHeadless)->Iterations(5)->Unit(benchmark::kMillisecond);

void PrintTables() {
  const auto& races = Races();
  if (!races.empty()) {
    const bool scenePath = races.begin()->second.ScenePath;
    std::printf("\nTest track, %.0f s of game time (the cheapest of 3 runs), AI race cars on %s\n", RaceSeconds,
                scenePath ? "the scene's AIPath" : "a path built round the loop road (the scene has none)");
    std::printf("%5s %9s %9s %11s %17s %19s %12s %7s\n", "cars", "wall s", "cpu s", "real-time", "cpu ms/car/s",
                "over empty ms/car/s", "progress m", "resets");
    const auto empty = races.find(0);
    for (const auto& [cars, f] : races) {
      const double rtf = RaceSeconds / f.WallSeconds;
      if (cars == 0) {
        std::printf("%5d %9.2f %9.2f %10.1fx %17s %19s %12s %7s\n", cars, f.WallSeconds, f.CpuSeconds, rtf, "-", "-",
                    "-", "-");
        continue;
      }
      const double perCar = f.CpuSeconds * 1e3 / cars / RaceSeconds;
      char over[32] = "-";
      if (empty != races.end())
        std::snprintf(over, sizeof over, "%.3f", (f.CpuSeconds - empty->second.CpuSeconds) * 1e3 / cars / RaceSeconds);
      std::printf("%5d %9.2f %9.2f %10.1fx %17.3f %19s %12.1f %7d\n", cars, f.WallSeconds, f.CpuSeconds, rtf, perCar,
                  over, f.MeanProgress, f.Resets);
    }
    std::printf("goal: <= 0.4 cpu ms per car per simulated second with 8 cars, flat from 4 to 100\n");
  }
  const StartUpFigures& s = StartUps();
  if (!s.FirstStepSeconds.empty()) {
    std::printf("\nHeadless start-up on the test track (%zu runs of the game binary)\n", s.FirstStepSeconds.size());
    std::printf("%28s %9s %9s %9s\n", "", "min", "median", "max");
    std::printf("%28s %9.3f %9.3f %9.3f   goal < 0.15\n", "process start to step 1, s",
                *std::min_element(s.FirstStepSeconds.begin(), s.FirstStepSeconds.end()), Median(s.FirstStepSeconds),
                *std::max_element(s.FirstStepSeconds.begin(), s.FirstStepSeconds.end()));
    std::printf("%28s %9.1f %9.1f %9.1f   goal < 64\n", "peak resident memory, MiB",
                *std::min_element(s.PeakRssMb.begin(), s.PeakRssMb.end()), Median(s.PeakRssMb),
                *std::max_element(s.PeakRssMb.begin(), s.PeakRssMb.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Our own option, taken out before the benchmark library reads the rest.
  const std::string assetsOption = "--assets=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(assetsOption, 0) == 0)
      sk::AssetPaths::SetRoot(argument.substr(assetsOption.size()));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTables();
  return 0;
}
