// The engine's two hot paths against what they are built on:
//  (a) loading a 5,000-object scene (build and start) against parsing its JSON text alone,
//      goal at most 2x;
//  (b) one frame of 10,000 components with an empty Update against a plain loop of 10,000
//      virtual calls, goal at most 3x.
// The ratios are printed after the runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Stopwatch.h"
#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Serializers.h"

namespace skbench {

// Scene content: a mover with a few numbers and a reference, and a label with text and a list.
class BenchMoverComponent : public sk::Component {
 public:
  float Speed = 0.0f;
  int Lane = 0;
  sk::Vec3 Axis{0.0f, 1.0f, 0.0f};
  bool Loop = false;
  sk::Ref<sk::GameObject> Target;
  static void Reflect(sk::Reflector<BenchMoverComponent>& r) {
    r.Field("Speed", &BenchMoverComponent::Speed);
    r.Field("Lane", &BenchMoverComponent::Lane);
    r.Field("Axis", &BenchMoverComponent::Axis);
    r.Field("Loop", &BenchMoverComponent::Loop);
    r.Field("Target", &BenchMoverComponent::Target);
  }
};

class BenchLabelComponent : public sk::Component {
 public:
  std::string Text;
  std::vector<float> Marks;
  static void Reflect(sk::Reflector<BenchLabelComponent>& r) {
    r.Field("Text", &BenchLabelComponent::Text);
    r.Field("Marks", &BenchLabelComponent::Marks);
  }
};

// The frame benchmark's component: it only has an Update, and it does nothing.
class BenchEmptyUpdateComponent : public sk::Component {
 public:
  void Update() override {}
};

}  // namespace skbench

using namespace skbench;
SK_REGISTER_TYPE(BenchMoverComponent);
SK_REGISTER_TYPE(BenchLabelComponent);

namespace {

// The fastest repetition: on a shared machine the others carry other programs' load.
double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

constexpr int SceneRoots = 1000;
constexpr int ChildrenPerRoot = 4;  // 1,000 roots x (1 + 4) = 5,000 objects

// One object's description, left open so children can follow.
std::string ObjectText(const std::string& name, int index, const std::string& targetPath) {
  std::ostringstream out;
  out << R"({"name": ")" << name << R"(", "tag": "Prop", "layer": )" << (index % 8) << R"(, "position": [)"
      << index * 0.5 << ", 0, " << -index * 0.25 << R"(], "rotation": [0, )" << (index * 7) % 360
      << R"(, 0], "components": [{"type": "BenchMoverComponent", "Speed": )" << 1.5 + index % 10 << R"(, "Lane": )"
      << index % 4 << R"(, "Axis": [0, 1, 0], "Loop": true, "Target": {"ref": ")" << targetPath
      << R"("}}, {"type": "BenchLabelComponent", "Text": "prop number )" << index << R"(", "Marks": [0.1, 0.5, 0.9]}])";
  return out.str();
}

std::string SceneText() {
  std::ostringstream out;
  out << R"({"name": "bench", "objects": [)";
  for (int r = 0; r < SceneRoots; ++r) {
    const std::string root = "Root_" + std::to_string(r);
    out << (r ? ",\n" : "\n") << ObjectText(root, r, root + "/Child_0") << R"(, "children": [)";
    for (int c = 0; c < ChildrenPerRoot; ++c)
      out << (c ? ", " : "") << ObjectText("Child_" + std::to_string(c), r * 10 + c, root) << "}";
    out << "]}";
  }
  out << "\n]}\n";
  return out.str();
}

// The scene file, written once into a temporary assets folder.
struct SceneFile {
  std::filesystem::path Folder;
  std::string Text;
  SceneFile() {
    Folder = std::filesystem::temp_directory_path() / ("skidline-enginebench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder / "scenes");
    Text = SceneText();
    std::ofstream(Folder / "scenes/bench.json", std::ios::binary) << Text;
    sk::AssetPaths::SetRoot(Folder.string());
  }
  ~SceneFile() { std::filesystem::remove_all(Folder); }
};

SceneFile& File() {
  static SceneFile file;
  return file;
}

// Timed by hand like the load below, so both figures are measured the same way.
void BM_ParseSceneJson(benchmark::State& state) {
  const std::string& text = File().Text;
  bench::Stopwatch stopwatch;
  for (auto _ : state) {
    stopwatch.Start();
    sk::Json json = sk::Json::parse(text);
    benchmark::DoNotOptimize(json);
    stopwatch.Stop();
    state.SetIterationTime(stopwatch.LastWallSeconds());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSceneJson)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(7)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();

void BM_LoadScene(benchmark::State& state) {
  File();
  sk::Log::Get().Echo = false;
  sk::Engine engine;
  size_t objects = 0;
  bench::Stopwatch stopwatch;
  for (auto _ : state) {
    stopwatch.Start();
    sk::PreparedObjects prepared;
    std::string name, error;
    if (!sk::SceneLoader::PrepareScene("scenes/bench.json", prepared, name, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    auto scene = std::make_unique<sk::Scene>(name, 0);
    prepared.StartIn(*scene);
    stopwatch.Stop();
    state.SetIterationTime(stopwatch.LastWallSeconds());
    objects = scene->ObjectCount();
    scene.reset();  // teardown is not timed
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadScene)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(7)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();

constexpr int FrameComponents = 10'000;

void BM_FrameOfEmptyUpdates(benchmark::State& state) {
  sk::Engine engine;
  for (int i = 0; i < FrameComponents; ++i) sk::GameObject::Create("Empty")->AddComponent<BenchEmptyUpdateComponent>();
  engine.Frame(1.0 / 60.0);  // the Starts
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * FrameComponents);
}
BENCHMARK(BM_FrameOfEmptyUpdates)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();

}  // namespace

// The floor: the same number of virtual calls on separately allocated objects. The types have
// external linkage and the body is kept out of line, so the calls are real calls (a component's
// Update is called from the engine's own source, where it cannot be inlined either).
namespace skbench {
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct PlainEmpty : PlainBase {
  __attribute__((noinline)) void Update() override { benchmark::ClobberMemory(); }
};
}  // namespace skbench

namespace {

void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objects;
  std::vector<std::unique_ptr<int[]>> padding;  // spread the objects over the heap as objects are
  for (int i = 0; i < FrameComponents; ++i) {
    objects.push_back(std::make_unique<PlainEmpty>());
    padding.push_back(std::make_unique<int[]>(24));
  }
  std::vector<PlainBase*> list;
  for (auto& object : objects) list.push_back(object.get());
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.data());
    for (PlainBase* object : list) {
      benchmark::DoNotOptimize(object);
      object->Update();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * FrameComponents);
}
BENCHMARK(BM_PlainVirtualLoop)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();

// Keeps the time of each benchmark (its fastest repetition) so the ratios can be printed at
// the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      const std::string& name = run.run_name.function_name;
      if (fastest || (run.run_type == Run::RT_Iteration && !fastest_.count(name)))
        seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (fastest) fastest_[name] = true;
    }
  }
  double Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, bool> fastest_;
};

void PrintRatio(const char* what, double value, double goal) {
  std::printf("%-46s %6.2fx  (goal <= %.0fx) %s\n", what, value, goal, value <= goal ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double load = reporter.Seconds("BM_LoadScene");
  const double parse = reporter.Seconds("BM_ParseSceneJson");
  const double frame = reporter.Seconds("BM_FrameOfEmptyUpdates");
  const double plain = reporter.Seconds("BM_PlainVirtualLoop");
  std::printf("\nscene file: %d objects, %zu bytes\n", SceneRoots * (1 + ChildrenPerRoot), File().Text.size());
  if (load > 0 && parse > 0) PrintRatio("scene load (prepare + start) / JSON parse", load / parse, 2.0);
  if (frame > 0 && plain > 0) PrintRatio("frame of 10,000 empty Updates / virtual loop", frame / plain, 3.0);
  benchmark::Shutdown();
  return 0;
}
