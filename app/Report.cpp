/*
 * Collects the state a run ended in as one JSON object and measures the process's memory and CPU
 * time. WriteReport calls the two measuring functions first and passes their results to Build in a
 * ReportTiming. Build reads the engine and its services in place, so it has to run while they
 * still exist.
 */
#include "Report.h"

#include <sys/resource.h>

#include <ctime>

#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/ReportSections.h"

nlohmann::json Report::Build(const ReportTiming& timing) {
  sk::Engine& engine = sk::Engine::Get();
  nlohmann::json report;
  report["scene"] = {{"index", engine.ActiveScene().BuildIndex()}, {"name", engine.ActiveScene().Name()}};
  report["gameTime"] = sk::Time::ToSeconds(engine.Clock().FrameTimeNanos);
  report["frames"] = engine.Clock().Frames;
  nlohmann::json scenes = nlohmann::json::array();
  // Without a scene manager the list stays an empty array, not null.
  if (auto* manager = sk::SceneManager::Current())
    for (const auto& loaded : manager->History())
      scenes.push_back({{"index", loaded.Index}, {"name", loaded.Name}, {"gameTime", loaded.GameTime}});
  report["scenes"] = scenes;
  report["player"] = ReportSections::Player();
  report["ai"] = ReportSections::AiDrivers();
  report["level"] = ReportSections::Level();
  report["garage"] = ReportSections::Garage();
  nlohmann::json prefs = nlohmann::json::object();
  for (const auto& entry : sk::Store::Default().All()) {
    if (entry.Kind == sk::Store::ValueKind::Int)
      prefs[entry.Key] = entry.IntValue;
    else
      prefs[entry.Key] = entry.TextValue;
  }
  report["prefs"] = prefs;
  report["log"] = {{"errors", sk::Log::Get().ErrorCount()}, {"lastErrors", sk::Log::Get().LastErrors(10)}};
  // firstStepSeconds is -1 when no physics step ran, the value Application starts it with.
  report["timing"] = {{"wallSeconds", timing.WallSeconds},
                      {"cpuSeconds", timing.CpuSeconds},
                      {"firstStepSeconds", timing.FirstStepSeconds},
                      {"peakRssMb", timing.PeakRssMb}};
  return report;
}

double Report::PeakRssMb() {
  // Zeroed first, so a failed getrusage call reports 0.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Counts processor time over all threads, so it can exceed the wall time. The cast comes before
// the division to keep the fraction.
double Report::CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
