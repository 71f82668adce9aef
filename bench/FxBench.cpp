// What the cars' sounds and particles cost: the test track headless (the runner's modules,
// frames of 1/60 s) with 8 AI race cars on its route, the scene's own and spawned ones, plus
// the player's car. After a lap's start, every frame runs as the game runs it except that the
// cars' VehicleSFX/CarSFX and VehicleVFX/CarVFX frame steps are taken out of the engine's
// frame and run right after it under a thread-time stopwatch: the game code's time per car
// and frame. Beside it: the audio voices in use (the OpenAL sources lent out) and the
// particles and trails alive.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/RaceAIConfigAsset.h"
#include "ai/RaceAIControl.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Store.h"
#include "engine/ui/EventSystem.h"
#include "fx/VehicleSFX.h"
#include "fx/VehicleVFX.h"
#include "vehicle/CarController.h"

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;
constexpr double WarmUpSeconds = 5.0;  // the cars get going, trails and dust start
constexpr double MeasureSeconds = 30.0;
constexpr int AiCars = 8;
constexpr float SlotClearance = 8.0f;
const char* const CarTemplates[] = {"templates/cars/SportsCar.json", "templates/cars/Pickup.json"};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Figures {
  int Cars = 0;
  double GameMsPerCarFrame = 0.0;
  double MeanVoices = 0.0;
  int MostVoices = 0;
  int MostParticles = 0;
  int MostTrails = 0;
};
Figures& Result() {
  static Figures figures;
  return figures;
}

class FxScenario {
 public:
  FxScenario() {
    sk::Log::Get().Echo = false;
    sk::Store::Default().Open(":memory:");
    sk::Random::Global().Seed(1);
    engine.AddModule<sk::Input>();
    engine.AddModule<sk::PhysicsWorld>();
    auto device = std::make_unique<sk::NullRenderDevice>(1280, 720);
    device->SetKeepsDrawLists(false);
    engine.AddModule<sk::RenderSystem>(std::move(device));
    engine.AddModule<sk::EventSystem>();
    audio = &engine.AddModule<sk::AudioSystem>(sk::AudioSystem::Options::Headless());
    auto& scenes = engine.AddModule<sk::SceneManager>();
    if (!scenes.LoadBuildList() || !scenes.LoadSceneNow(scenes.IndexOf("test_track"))) {
      Error = "test_track did not load";
      return;
    }
    if (!Field()) return;
    engine.Frame(FrameSeconds);
  }

  // The scene's race drivers, and more on free slots of their route up to AiCars.
  bool Field() {
    AIPath* path = nullptr;
    int drivers = 0;
    for (RaceAIControl* driver : sk::GameObject::FindObjectsOfType<RaceAIControl>()) {
      if (!path) path = driver->AIPath.Get();
      ++drivers;
    }
    if (!path || !path->HasRoute()) {
      Error = "no race route on the test track";
      return false;
    }
    const int slots = 40;
    const float spacing = path->Length() / slots;
    for (int slot = 0, spawned = 0; slot < slots && drivers < AiCars; ++slot) {
      const RoutePoint point = path->GetRoutePoint(spacing * float(slot));
      if (Taken(point.Position)) continue;
      const float yaw = std::atan2(point.Direction.x, point.Direction.z) * 180.0f / 3.14159265f;
      sk::Json description = {{"template", CarTemplates[spawned % 2]},
                              {"name", "AI_Car_Fx_" + std::to_string(spawned)},
                              {"position", {point.Position.x, point.Position.y + 0.05f, point.Position.z}},
                              {"rotation", {0.0f, yaw, 0.0f}}};
      sk::GameObject* car = sk::SceneLoader::Instantiate(description, "FxBench");
      if (!car) {
        Error = "cannot build a car";
        return false;
      }
      car->AddComponent<RaceAIControl>()->AIPath = path;
      ++spawned;
      ++drivers;
    }
    return drivers >= AiCars;
  }

  static bool Taken(const sk::Vec3& position) {
    for (CarController* car : sk::GameObject::FindObjectsOfType<CarController>()) {
      const sk::Vec3 d = car->GetTransform().Position() - position;
      if (d.x * d.x + d.z * d.z < SlotClearance * SlotClearance) return true;
    }
    return false;
  }

  // Takes the effects' frame steps out of the engine's frame, so the bench runs them itself.
  void TakeOverEffects() {
    for (VehicleSFX* sfx : sk::GameObject::FindObjectsOfType<VehicleSFX>()) {
      if (!sfx->Enabled()) continue;
      sounds.push_back(sfx);
      sfx->SetEnabled(false);
    }
    for (VehicleVFX* vfx : sk::GameObject::FindObjectsOfType<VehicleVFX>()) {
      if (!vfx->Enabled()) continue;
      effects.push_back(vfx);
    }
    Cars = static_cast<int>(sk::GameObject::FindObjectsOfType<CarController>().size());
  }

  sk::Engine engine;
  sk::AudioSystem* audio = nullptr;
  std::string Error;
  std::vector<VehicleSFX*> sounds;
  std::vector<VehicleVFX*> effects;
  int Cars = 0;
};

void BM_CarEffects(benchmark::State& state) {
  FxScenario scenario;
  if (!scenario.Error.empty()) {
    state.SkipWithError(scenario.Error.c_str());
    return;
  }
  for (int i = 0; i < int(WarmUpSeconds / FrameSeconds); ++i) scenario.engine.Frame(FrameSeconds);
  scenario.TakeOverEffects();
  Figures& f = Result();
  f.Cars = scenario.Cars;
  for (auto _ : state) {
    double game = 0.0, voices = 0.0;
    const int frames = int(MeasureSeconds / FrameSeconds);
    for (int i = 0; i < frames; ++i) {
      // The visual effects stay in the frame (their trails' release routines run there) but
      // skip their own step: it runs below, timed.
      for (VehicleVFX* vfx : scenario.effects) vfx->SetEnabled(false);
      scenario.engine.Frame(FrameSeconds);
      for (VehicleVFX* vfx : scenario.effects) vfx->SetEnabled(true);
      const double start = ThreadSeconds();
      for (VehicleSFX* sfx : scenario.sounds) sfx->Update();
      for (VehicleVFX* vfx : scenario.effects) vfx->Update();
      game += ThreadSeconds() - start;

      int alive = 0;
      for (sk::ParticleSystem* system : sk::GameObject::FindObjectsOfType<sk::ParticleSystem>())
        alive += system->ParticleCount();
      int trails = 0;
      for (sk::TrailRenderer* trail : sk::GameObject::FindObjectsOfType<sk::TrailRenderer>())
        trails += trail->PositionCount() > 0;
      const int inUse = scenario.audio->Device().Sources().InUse();
      voices += inUse;
      f.MostVoices = std::max(f.MostVoices, inUse);
      f.MostParticles = std::max(f.MostParticles, alive);
      f.MostTrails = std::max(f.MostTrails, trails);
    }
    f.GameMsPerCarFrame = game * 1e3 / frames / f.Cars;
    f.MeanVoices = voices / frames;
  }
  state.counters["game_ms_per_car_frame"] = f.GameMsPerCarFrame;
  state.counters["voices"] = f.MeanVoices;
}
BENCHMARK(BM_CarEffects)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const Figures& f = Result();
  std::printf(
      "\nCar sounds and particles on the test track, %d cars (%d AI race cars, the other drivers and the "
      "player's), %.0f s\n",
      f.Cars, AiCars, MeasureSeconds);
  std::printf(
      "  game code (VehicleSFX/CarSFX + VehicleVFX/CarVFX frame steps): %.4f ms per car per frame (goal < 0.05)\n",
      f.GameMsPerCarFrame);
  std::printf(
      "  audio voices in use: %.1f on average, %d at most; particles alive at most: %d; trails drawn at most: %d\n",
      f.MeanVoices, f.MostVoices, f.MostParticles, f.MostTrails);
  benchmark::Shutdown();
  return 0;
}
