// libFuzzer target: any bytes as a scene file, loaded as the game loads one. The templates,
// data assets and settings it names are the game's own (a copy of the assets folder), so a
// mutated scene reaches every loader behind them. A load may fail; it must fail with an error,
// never a crash, a hang, a leak of half-built objects or undefined behaviour.
//
//   build-fuzz/fuzz/SceneLoadFuzzer -dict=fuzz/scene.dict build-fuzz/fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"

namespace {

// The engine the loads run in; made once, as the game makes it once.
sk::Engine* engine = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Thousands of failed loads a second: keep them out of the terminal.
  sk::Log::Get().Echo = false;
  engine = new sk::Engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t liveBefore = sk::Object::LiveCount();
  {
    sk::PreparedObjects prepared;
    std::string name, error;
    const bool loaded = sk::SceneLoader::PrepareSceneText(text, "scenes/fuzz.json", prepared, name, error);
    // A failed load names where it failed and leaves nothing behind.
    if (!loaded && (error.empty() || !prepared.Objects.empty())) std::abort();
  }
  if (sk::Object::LiveCount() > liveBefore + 4096) std::abort();  // data assets are cached; objects are not
  sk::Log::Get().Clear();
  return 0;
}
