#pragma once
// The headless run's report: one JSON object describing where the run ended.
#include <nlohmann/json.hpp>

struct ReportTiming {
  double WallSeconds = 0;
  double CpuSeconds = 0;
  double FirstStepSeconds = 0;
  double PeakRssMb = 0;
};

class Report {
 public:
  // Gathers the scene, time, frames, saved data and log of the running engine.
  static nlohmann::json Build(const ReportTiming& timing);
  static double PeakRssMb();
  static double CpuSeconds();
};
