#pragma once
// Wall-clock and processor time of the stretches of work a benchmark measures: Start and Stop
// around each stretch, the sums read at the end. Processor time is the whole process's (every
// thread: the physics, the game and whatever the libraries run beside them), so it is what the
// work costs a machine even when the machine is shared and the wall clock is not to be trusted.
#include <sys/resource.h>
#include <time.h>

#include <chrono>

namespace bench {

class Stopwatch {
 public:
  void Start() {
    wallStart_ = std::chrono::steady_clock::now();
    cpuStart_ = ProcessCpuSeconds();
  }
  void Stop() {
    lastWall_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    wall_ += lastWall_;
    cpu_ += ProcessCpuSeconds() - cpuStart_;
    ++laps_;
  }

  // Wall-clock time of the last Start/Stop pair (a benchmark's manual iteration time).
  double LastWallSeconds() const { return lastWall_; }
  // Sums over every Start/Stop pair so far.
  double WallSeconds() const { return wall_; }
  double CpuSeconds() const { return cpu_; }
  long long Laps() const { return laps_; }

  // Processor time the process has used since it started (s).
  static double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  // The most memory the process has held resident so far (MiB).
  static double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  }

 private:
  std::chrono::steady_clock::time_point wallStart_{};
  double cpuStart_ = 0.0;
  double lastWall_ = 0.0;
  double wall_ = 0.0;
  double cpu_ = 0.0;
  long long laps_ = 0;
};

}  // namespace bench
