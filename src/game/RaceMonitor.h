#pragma once
// Keeps the race record of every path driver in the scene, physics step by physics step: the
// laps it completes from where it started and how long each took, how long its car spends off
// the road (most of its grounded wheels on a ground that is not one of RoadGrounds), its top
// speed, how many times it moved past another driver of the same path and the drifts its car
// went through (each slide's largest drift angle and where on the path it was). The report reads
// these; drivers that join later (the autopilot's, a rebuilt car's) are picked up as they come.
#include <cstdint>
#include <vector>

#include "ai/PositioningAIControl.h"
#include "engine/data/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "game/OvertakeCounter.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/VehicleController.h"

class RaceMonitor : public sk::Component {
 public:
  // --- authored ------------------------------------------------------------------------------
  // The grounds that count as road. Empty: every ground does, and no car is ever off the road.
  std::vector<sk::AssetRef<GroundConfig>> RoadGrounds;
  // How far (m) a driver must get ahead of one it was behind for the move to count as an
  // overtake; side by side, the order flickers without anyone passing.
  float OvertakeMargin = 2.0f;

  // A slide: from the moment the car's drift angle passes DriftStartAngle at DriftMinSpeed or
  // more until it falls back below it (or the car slows).
  struct Drift {
    // Where on the path the angle was largest (m along the path, within one lap).
    float Progress = 0.0f;
    // The largest |drift angle| of the slide (degrees) and how long it lasted (s).
    float PeakAngle = 0.0f;
    float Seconds = 0.0f;
  };
  // A car slides once its drift angle exceeds this (degrees) at this speed (m/s) or more.
  float DriftStartAngle = 10.0f;
  float DriftMinSpeed = 5.0f;

  struct Record {
    sk::Ref<PositioningAIControl> Driver;
    // Progress when the record began, and the game time then (s); doubles, as the progress is.
    double StartProgress = 0.0;
    double StartTime = 0.0;
    // Durations of the completed laps, each a path length of progress beyond the last (s).
    std::vector<float> LapTimes;
    // Off the road: the stretch under way, the longest one and all of them together (s).
    float OffRoadNow = 0.0f;
    float LongestOffRoad = 0.0f;
    float TotalOffRoad = 0.0f;
    float TopSpeed = 0.0f;
    int Overtakes = 0;
    // The largest |drift angle| seen (degrees), and every slide, the one under way last.
    float TopDriftAngle = 0.0f;
    std::vector<Drift> Drifts;
    bool InDrift = false;
  };
  // One record per driver seen, in the order they were seen; a record stays when its driver
  // goes.
  const std::vector<Record>& Records() const { return records_; }
  // The record of a driver, or null.
  const Record* Find(const PositioningAIControl& driver) const;

  // Whether a car counts as off the road now.
  bool IsOffRoad(const VehicleController& vehicle) const;

  // Records the drivers already in the scene.
  void Start() override;
  void FixedUpdate() override;

  static void Reflect(sk::Reflector<RaceMonitor>& r);

  // Game seconds between looks for drivers that have joined.
  static constexpr float JoinCheckSeconds = 0.5f;

 private:
  void AddNewDrivers();
  void UpdateDrift(Record& record, const PositioningAIControl& driver, float dt) const;
  OvertakeCounter overtakes_;
  // Working room of the count, kept between steps.
  std::vector<OvertakeCounter::Entry> entries_;
  std::vector<int> counted_;
  std::vector<Record> records_;
  double nextJoinCheck_ = 0.0;
  // The engine's count of live changes at the last search of the scene, and the drivers that
  // search found live but not yet set up (no car or path yet), in the order it found them.
  // While the count stays the same only these can join, and the scene is not searched again.
  uint64_t searchedAtLiveChanges_ = 0;
  bool searched_ = false;
  std::vector<sk::Ref<PositioningAIControl>> notSetUp_;
};
