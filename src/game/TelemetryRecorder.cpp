/*
 * Writes the player vehicle's state as CSV text, one row per physics step. Open creates the file
 * and its header, OnFixedStep looks up the player's vehicle anew each step and hands it to
 * WriteRow, and the destructor closes the file. The stream's own error state links them: each step
 * tests it before and after writing. One flag, shared by all three, keeps a failure from being
 * logged twice.
 */
#include "game/TelemetryRecorder.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/Autopilot.h"
#include "vehicle/CarController.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace {

// A surface caption as one CSV cell: quoted when it holds a comma, a quote or a line break.
std::string Cell(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  // Quotes inside the text are doubled, so a"b becomes "a""b".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

TelemetryRecorder::~TelemetryRecorder() {
  if (!out_.is_open()) return;
  // Closing flushes the rows still buffered, so a write error may first show here.
  out_.close();
  if (!out_ && !reportedFailure_) sk::Log::Error("cannot write the telemetry to {0}: {1}", path_, std::strerror(errno));
}

bool TelemetryRecorder::Open(const std::string& path) {
  path_ = path;
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  // The error code is not examined: if the folder cannot be made, opening the file fails and is
  // reported below.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // Binary keeps the line ends as a bare \n on every platform; trunc discards an earlier file of
  // that name.
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (out_) {
    out_ << "time,speed,rpm,gear,throttle,brake,steering,handBrake,boost,driftAngle";
    for (int w = 0; w < WheelColumns; ++w)
      out_ << fmt::format(",w{0}_forwardSlip,w{0}_sidewaysSlip,w{0}_load,w{0}_temperature,w{0}_surface", w);
    out_ << '\n';
  }
  if (!out_) {
    sk::Log::Error("cannot write the telemetry to {0}: {1}", path, std::strerror(errno));
    reportedFailure_ = true;
    return false;
  }
  return true;
}

void TelemetryRecorder::OnFixedStep() {
  if (!out_) return;
  if (const VehicleController* vehicle = Autopilot::FindPlayerVehicle()) WriteRow(*vehicle);
  // A failed stream stays failed, so later steps return at the top.
  if (!out_ && !reportedFailure_) {
    sk::Log::Error("cannot write the telemetry to {0}: {1}", path_, std::strerror(errno));
    reportedFailure_ = true;
  }
}

void TelemetryRecorder::WriteRow(const VehicleController& vehicle) {
  // Shortest texts that read back as the same numbers, so a row compares exactly with the
  // report's figures.
  const sk::Time& clock = sk::Engine::Clock();
  std::string row = fmt::format("{0},{1}", sk::Time::ToSeconds(clock.FixedTimeNanos), vehicle.CurrentSpeed());
  if (const auto* car = dynamic_cast<const CarController*>(&vehicle))
    row += fmt::format(",{0},{1},{2},{3},{4},{5},{6}", car->EngineRPM, car->CurrentGear(), car->CurrentAcceleration,
                       car->CurrentBrake, car->CurrentSteerAngle, car->InHandBrake() ? 1 : 0, car->InBoost ? 1 : 0);
  else
    row += ",0,0,0,0,0,0,0";
  // Below 1 m/s the direction of travel means little (a car at rest reads any angle): 0 there,
  // as the report has it.
  row += fmt::format(",{0}", vehicle.CurrentSpeed() >= 1.0f ? vehicle.VelocityAngle() : 0.0f);
  int written = 0;
  for (const sk::Ref<Wheel>& ref : vehicle.Wheels) {
    if (written == WheelColumns) break;
    const Wheel* wheel = ref.Get();
    // Counted before the null test, so an empty reference uses up its slot and later wheels keep
    // their columns.
    ++written;
    if (!wheel) {
      row += ",,,,,";
      continue;
    }
    const bool grounded = wheel->IsGrounded();
    const sk::WheelHit& hit = wheel->GetHit();
    const GroundConfig* surface = grounded ? wheel->CurrentGroundConfig() : nullptr;
    row += fmt::format(",{0},{1},{2},{3},{4}", grounded ? hit.ForwardSlip : 0.0f, grounded ? hit.SidewaysSlip : 0.0f,
                       grounded ? hit.Force : 0.0f, wheel->WheelTemperature, Cell(surface ? surface->Caption : ""));
  }
  // Each missing wheel adds five empty cells. With two wheels, ten commas follow, and the row
  // still has the header's 10 + 4 * 5 = 30 cells.
  for (; written < WheelColumns; ++written) row += ",,,,,";
  out_ << row << '\n';
}
