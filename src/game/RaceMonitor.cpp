/*
 * Measures each recorded driver once per physics step and accumulates the results in its Record.
 * FixedUpdate first lets new drivers join, then updates laps, off-road time, top speed and drifts,
 * and last hands all drivers together to the overtake counter. records_, entries_ and counted_
 * share their indices; records are appended and not removed, so an index means the same driver
 * from step to step.
 */
#include "game/RaceMonitor.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

void RaceMonitor::Reflect(sk::Reflector<RaceMonitor>& r) {
  r.Field("RoadGrounds", &RaceMonitor::RoadGrounds);
  r.Field("OvertakeMargin", &RaceMonitor::OvertakeMargin);
  r.Field("DriftStartAngle", &RaceMonitor::DriftStartAngle);
  r.Field("DriftMinSpeed", &RaceMonitor::DriftMinSpeed);
}

// The result points into records_, so it holds only until the next driver joins, when the vector
// may move its elements.
const RaceMonitor::Record* RaceMonitor::Find(const PositioningAIControl& driver) const {
  for (const Record& record : records_)
    if (record.Driver.Get() == &driver) return &record;
  return nullptr;
}

bool RaceMonitor::IsOffRoad(const VehicleController& vehicle) const {
  if (RoadGrounds.empty() || vehicle.Wheels.empty()) return false;
  int off = 0;
  for (const sk::Ref<Wheel>& wheel : vehicle.Wheels) {
    if (!wheel || !wheel->IsGrounded()) continue;
    const GroundConfig* ground = wheel->CurrentGroundConfig();
    const bool road = std::any_of(RoadGrounds.begin(), RoadGrounds.end(),
                                  [&](const sk::AssetRef<GroundConfig>& r) { return r.Get() == ground; });
    if (!road) ++off;
  }
  // A wheel in the air counts neither way: a car flying over grass is not yet off the road.
  return 2 * off > static_cast<int>(vehicle.Wheels.size());
}

void RaceMonitor::Start() { AddNewDrivers(); }

void RaceMonitor::AddNewDrivers() {
  const double now = sk::Engine::Clock().GameTimeAsDouble();
  nextJoinCheck_ = now + JoinCheckSeconds;
  // A driver that could join is live; unless some component came to life or stopped since the
  // last search, the drivers that search found not yet set up are the only ones to look at.
  const uint64_t liveChanges = sk::Engine::Get().LiveChanges();
  std::vector<PositioningAIControl*> candidates;
  if (!searched_ || liveChanges != searchedAtLiveChanges_) {
    candidates = sk::GameObject::FindObjectsOfType<PositioningAIControl>();
    searched_ = true;
    searchedAtLiveChanges_ = liveChanges;
  } else {
    if (notSetUp_.empty()) return;
    for (const sk::Ref<PositioningAIControl>& ref : notSetUp_)
      if (PositioningAIControl* driver = ref.Get()) candidates.push_back(driver);
  }
  // The candidates were copied out above, so the list can be emptied here and refilled by the
  // loop.
  notSetUp_.clear();
  for (PositioningAIControl* driver : candidates) {
    // A full search also returns drivers already recorded; Find keeps them from getting a second
    // record. An inactive driver need not be remembered in notSetUp_, as its coming to life
    // changes the live count and so brings a new full search.
    if (!driver->IsActiveAndEnabled() || Find(*driver)) continue;
    // Only drivers that have set themselves up: bound to a car, following a path.
    if (!driver->Car || !driver->AIPath) {
      notSetUp_.emplace_back(driver);
      continue;
    }
    Record record;
    record.Driver = driver;
    record.StartProgress = driver->ProgressDistance;
    record.StartTime = now;
    records_.push_back(std::move(record));
  }
}

void RaceMonitor::FixedUpdate() {
  const double now = sk::Engine::Clock().GameTimeAsDouble();
  const float dt = sk::Engine::Clock().FixedDeltaTime();
  if (now >= nextJoinCheck_) AddNewDrivers();

  for (Record& record : records_) {
    const PositioningAIControl* driver = record.Driver.Get();
    if (!driver || !driver->Car || !driver->AIPath || !driver->IsActiveAndEnabled()) continue;
    const double length = driver->AIPath->Length();
    if (length > 0.0) {
      const double laps = static_cast<double>(record.LapTimes.size());
      // Laps count from where the record began, not from the path's origin: with a start at 30 and
      // a length of 500, they complete at 530, 1030 and so on.
      if (driver->ProgressDistance >= record.StartProgress + (laps + 1.0) * length) {
        // Earlier laps are subtracted to leave the latest: begun at 2 s with a first lap of 60 s,
        // a second completed at 120 s took 58 s.
        const double lapsTime = std::accumulate(record.LapTimes.begin(), record.LapTimes.end(), 0.0);
        record.LapTimes.push_back(static_cast<float>(now - record.StartTime - lapsTime));
      }
    }
    if (IsOffRoad(*driver->Car)) {
      record.OffRoadNow += dt;
      record.TotalOffRoad += dt;
      record.LongestOffRoad = std::max(record.LongestOffRoad, record.OffRoadNow);
    } else {
      record.OffRoadNow = 0.0f;
    }
    record.TopSpeed = std::max(record.TopSpeed, driver->Car->CurrentSpeed());
    UpdateDrift(record, *driver, dt);
  }

  // Overtakes: a driver that was the margin behind another on the same path and is now the
  // margin ahead of it has passed it.
  entries_.resize(records_.size());
  // Drivers that are gone or inactive still get an entry, marked not live, which keeps the indices
  // in line with records_.
  for (size_t i = 0; i < records_.size(); ++i) {
    const PositioningAIControl* driver = records_[i].Driver.Get();
    OvertakeCounter::Entry& entry = entries_[i];
    entry.Live = driver && driver->IsActiveAndEnabled();
    entry.Path = entry.Live ? driver->AIPath.Get() : nullptr;
    entry.Progress = entry.Live ? driver->ProgressDistance : 0.0;
  }
  // Zeroed each step, since the counts are added to the running totals below.
  counted_.assign(records_.size(), 0);
  overtakes_.Step(entries_, OvertakeMargin, counted_);
  for (size_t i = 0; i < records_.size(); ++i) records_[i].Overtakes += counted_[i];
}

// Dereferences the driver's car and path unchecked; FixedUpdate has tested both before calling.
void RaceMonitor::UpdateDrift(Record& record, const PositioningAIControl& driver, float dt) const {
  const VehicleController& car = *driver.Car;
  const float angle = std::abs(car.VelocityAngle());
  const bool sliding = angle > DriftStartAngle && car.CurrentSpeed() >= DriftMinSpeed;
  if (sliding) record.TopDriftAngle = std::max(record.TopDriftAngle, angle);
  if (!sliding) {
    record.InDrift = false;
    return;
  }
  if (!record.InDrift) {
    record.Drifts.emplace_back();
    record.InDrift = true;
  }
  Drift& drift = record.Drifts.back();
  drift.Seconds += dt;
  // A new Drift starts with a peak of 0, so its first sliding step normally sets the peak and its
  // place; later steps move them only for a larger angle.
  if (angle > drift.PeakAngle) {
    drift.PeakAngle = angle;
    const float length = driver.AIPath->Length();
    // Progress keeps growing over the laps, so the remainder gives the place within one: 1230 on a
    // path of 500 becomes 230.
    drift.Progress = length > 0.0f ? std::fmod(driver.ProgressDistance, length) : driver.ProgressDistance;
  }
}

SK_REGISTER_TYPE(RaceMonitor);
