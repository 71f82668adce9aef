// Cost of one physics step of full cars: the sports-car template of the car tests (a
// CarController with engine, gearbox, steering and brakes on four Wheels with their
// PhysicsWheels), 10 and 50 of them, each driven by a scripted driver round a circle at about
// 36 km/h on a flat 64 × 64 grid triangle mesh (8,192 triangles). A step is one engine frame of
// one physics step: the drivers', cars' and wheels' FixedUpdates, the physics, and the frame
// calls. Prints microseconds per step and per car-step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Stopwatch.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "vehicle/CarController.h"
#include "vehicle/ICarControl.h"

namespace {

constexpr int Grid = 64;               // quads per side
constexpr float GroundSize = 1024.0f;  // metres per side
constexpr double Step = 0.02;
constexpr int WarmUpSteps = 150;
constexpr float CruiseSpeed = 10.0f;  // m/s
constexpr float Steering = 0.35f;     // a circle of about 20 m radius at the cruise speed

// Holds the cruise speed on a circle.
class CircleDriver : public sk::Component, public ICarControl {
 public:
  sk::Ref<CarController> Car;
  float Throttle = 0.0f;

  void FixedUpdate() override { Throttle = Car && Car->CurrentSpeed() < CruiseSpeed ? 0.7f : 0.0f; }

  float Acceleration() const override { return Throttle; }
  float BrakeReverse() const override { return 0.0f; }
  float Horizontal() const override { return Steering; }
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }
};

// The car template of the tests, with its references made absolute from its root's name (it is
// built straight from the description, not as a template instance).
sk::Json CarDescription() {
  const auto path =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fixtures/vehicle/SportsCar.json";
  std::ifstream file(path);
  sk::Json description = sk::Json::parse(file);
  const std::string root = description["name"].get<std::string>();
  auto rootRefs = [&root](auto& self, sk::Json& value) -> void {
    if (value.is_object()) {
      if (auto ref = value.find("ref"); ref != value.end() && ref->is_string())
        *ref = root + "/" + ref->get<std::string>();
      for (auto& member : value) self(self, member);
    } else if (value.is_array()) {
      for (auto& item : value) self(self, item);
    }
  };
  rootRefs(rootRefs, description);
  return description;
}

class CarsScene {
 public:
  explicit CarsScene(int count) {
    sk::Log::Get().Echo = false;
    std::vector<sk::Vec3> vertices;
    std::vector<uint32_t> indices;
    const float cell = GroundSize / Grid;
    for (int j = 0; j <= Grid; ++j)
      for (int i = 0; i <= Grid; ++i)
        vertices.emplace_back(-GroundSize / 2 + i * cell, 0.0f, -GroundSize / 2 + j * cell);
    for (int j = 0; j < Grid; ++j)
      for (int i = 0; i < Grid; ++i) {
        const uint32_t a = static_cast<uint32_t>(j * (Grid + 1) + i), b = a + 1, c = a + Grid + 1, d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    sk::GameObject::Create("Road")->AddComponent<sk::MeshCollider>()->SetMesh(std::move(vertices), std::move(indices));

    const sk::Json description = CarDescription();
    // A grid 60 m apart, so the circles never meet.
    const int perRow = 10;
    for (int k = 0; k < count; ++k) {
      sk::Json car = description;
      car["position"] = {-270.0f + 60.0f * (k % perRow), 0.1f, -270.0f + 60.0f * (k / perRow)};
      sk::GameObject* object = sk::SceneLoader::Instantiate(car, "SportsCar.json");
      auto* controller = object->GetComponent<CarController>();
      auto* driver = object->AddComponent<CircleDriver>();
      driver->Car = controller;
      controller->SetCarControl(driver);
      cars.push_back(controller);
    }
    for (int i = 0; i < WarmUpSteps; ++i) engine.Frame(Step);
  }

  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  std::vector<CarController*> cars;
};

std::map<int, double>& PerStep() {
  static std::map<int, double> figures;
  return figures;
}

void BM_CarStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CarsScene scene(count);
  bench::Stopwatch stopwatch;
  for (auto _ : state) {
    stopwatch.Start();
    scene.engine.Frame(Step);
    stopwatch.Stop();
  }
  // The cars really drove: each at about the cruise speed.
  float speed = 0.0f;
  for (const CarController* car : scene.cars) speed += car->CurrentSpeed();
  const double perStep = stopwatch.WallSeconds() / static_cast<double>(stopwatch.Laps()) * 1e6;
  state.counters["us_per_step"] = perStep;
  state.counters["us_per_car_step"] = perStep / count;
  state.counters["mean_speed_mps"] = speed / static_cast<float>(count);
  PerStep()[count] = perStep;
}

// A fixed number of steps (60 s of driving) keeps the cars on their circles for the whole run.
BENCHMARK(BM_CarStep)->Arg(10)->Arg(50)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%6s %14s %18s\n", "cars", "us/step", "us/car-step");
  for (const auto& [count, perStep] : PerStep()) std::printf("%6d %14.2f %18.2f\n", count, perStep, perStep / count);
  return 0;
}
