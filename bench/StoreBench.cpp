// Cost of the store's operations as the game sees them: a SetInt is one durable commit
// (write-ahead log, synchronous=FULL), a GetInt a lookup in the in-memory copy. Writes to a
// file mostly wait for the disk, so they are timed in wall-clock time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/store/Store.h"

namespace {

// A store file in a fresh folder under /tmp, removed afterwards.
class BenchFolder {
 public:
  BenchFolder() {
    char pattern[] = "/tmp/skidline-store-bench-XXXXXX";
    if (const char* made = mkdtemp(pattern)) {
      path_ = made;
    }
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File() const { return (path_ / "prefs.db").string(); }

 private:
  std::filesystem::path path_;
};

void OpenOrSkip(benchmark::State& state, sk::Store& store, const std::string& path) {
  store.SetProblemSink([&state](const std::string& problem) { state.SkipWithError(problem.c_str()); });
  store.Open(path);
}

void SetIntFile(benchmark::State& state) {
  BenchFolder folder;
  sk::Store store;
  OpenOrSkip(state, store, folder.File());
  int32_t value = 0;
  for (auto _ : state) {
    store.SetInt("Total_Coin", ++value);
  }
}
BENCHMARK(SetIntFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

// New keys grow the table, as a first run of the game does.
void SetIntFileNewKeys(benchmark::State& state) {
  BenchFolder folder;
  sk::Store store;
  OpenOrSkip(state, store, folder.File());
  int32_t value = 0;
  for (auto _ : state) {
    store.SetInt("PrchasedVehicle" + std::to_string(value), value);
    ++value;
  }
}
BENCHMARK(SetIntFileNewKeys)->Unit(benchmark::kMicrosecond)->UseRealTime();

void SetStringFile(benchmark::State& state) {
  BenchFolder folder;
  sk::Store store;
  OpenOrSkip(state, store, folder.File());
  bool yes = false;
  for (auto _ : state) {
    store.SetString("AdsEnabled", (yes = !yes) ? "Yes" : "No");
  }
}
BENCHMARK(SetStringFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same statement without a disk: what the commit and its syncs cost above.
void SetIntMemory(benchmark::State& state) {
  sk::Store store;
  OpenOrSkip(state, store, ":memory:");
  int32_t value = 0;
  for (auto _ : state) {
    store.SetInt("Total_Coin", ++value);
  }
}
BENCHMARK(SetIntMemory)->Unit(benchmark::kMicrosecond);

void GetInt(benchmark::State& state) {
  BenchFolder folder;
  sk::Store store;
  OpenOrSkip(state, store, folder.File());
  for (int32_t i = 0; i < 40; ++i) {
    store.SetInt("PrchasedVehicle" + std::to_string(i), i);
  }
  const std::string key = "PrchasedVehicle17";
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.GetInt(key));
  }
}
BENCHMARK(GetInt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
