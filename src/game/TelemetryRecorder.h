#pragma once
// --telemetry: one CSV row per physics step of the player's vehicle, taken after the step's
// simulation, for tuning a car or a level from the numbers (tools/plot_telemetry.py draws the
// file as a page of plots). The columns:
//   time            game seconds of the physics step
//   speed           m/s, the vehicle's measured speed (the report's "speed")
//   rpm, gear       engine speed and gear (-1 reverse, 0 neutral); 0 for a vehicle without engine
//   throttle, brake the pedals the car applied, 0 … 1
//   steering        the steering angle, degrees, positive to the right
//   handBrake, boost  0 or 1
//   driftAngle      degrees between heading and travel, positive sliding to the right; 0 below
//                   1 m/s (the report's "slipAngle")
// and for each of the first four wheels, in the vehicle's wheel order, w0_ … w3_:
//   forwardSlip, sidewaysSlip  the tyre's slips of this step (signed; 0 in the air)
//   load            suspension force pressing the tyre on the ground, N
//   temperature     tyre heat from sliding, 0 … 1 (rises while the tyre slides, cools otherwise)
//   surface         the caption of the ground surface under the tyre; empty in the air
// A step without a player vehicle (a menu, a loading screen) writes no row; a vehicle with
// fewer wheels leaves the missing wheels' cells empty.
#include <fstream>
#include <string>

#include "engine/scene/EngineModule.h"

class VehicleController;

class TelemetryRecorder : public sk::EngineModule {
 public:
  static constexpr int WheelColumns = 4;

  ~TelemetryRecorder() override;
  // Creates the file and writes the header; false, after an error line naming it, when it
  // cannot be written.
  bool Open(const std::string& path);
  void OnFixedStep() override;

 private:
  void WriteRow(const VehicleController& vehicle);

  std::string path_;
  std::ofstream out_;
  bool reportedFailure_ = false;
};
