/*
 * Builds the report's JSON by copying values out of the running game at the moment of the call.
 * Player describes one vehicle and lets AddDamage add its parts and panels; AiDrivers joins each
 * driver's live state with the record RaceMonitor keeps of it; Level reads the static state of
 * LevelRun and AdsController; Garage reads the selection screen. When there is nothing to
 * describe, Player and Garage give a JSON null and AiDrivers an empty array, so a reader has to
 * expect both forms.
 */
#include "game/ReportSections.h"

#include <typeinfo>

#include "ads/AdsController.h"
#include "ai/BaseAIControl.h"
#include "ai/PositioningAIControl.h"
#include "ai/PursuitAIControl.h"
#include "damage/CarLighting.h"
#include "damage/DetachableObject.h"
#include "damage/VehicleDamageController.h"
#include "engine/core/VecMath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"
#include "game/Autopilot.h"
#include "game/Car_Select.h"
#include "game/LevelLoading.h"
#include "game/LevelRun.h"
#include "game/RaceMonitor.h"
#include "vehicle/BikeController.h"
#include "vehicle/CarController.h"
#include "vehicle/DamageableObject.h"
#include "vehicle/MoveableDO.h"
#include "vehicle/VehicleController.h"

namespace {

nlohmann::json Triple(const sk::Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// The registered type name of a driver ("RaceAIControl").
std::string KindOf(const BaseAIControl& driver) {
  // typeid on a reference to a polymorphic object gives its actual class, so a derived driver is
  // reported under its own name and not the base's. A class missing from the registry falls back
  // to the base name.
  const sk::TypeInfo* info = sk::TypeRegistry::Find(typeid(driver));
  return info ? info->Name : std::string("BaseAIControl");
}

// What the collisions did to the vehicle: each damageable part's health share by object name,
// how far each moveable part (a wheel) has been pushed from where it was fitted (m), and the
// state of each detachable panel ("attached", "loose" or "detached").
void AddDamage(const VehicleController& vehicle, nlohmann::json& player) {
  // Created as objects because a default json value is null: a vehicle without damageable parts
  // then reports {} and not null.
  nlohmann::json parts = nlohmann::json::object();
  nlohmann::json pushed = nlohmann::json::object();
  for (const DamageableObject* part : vehicle.GetComponentsInChildren<DamageableObject>(true)) {
    std::string name = part->GetGameObject().Name;
    // Two parts of one name are told apart by their paths below the vehicle.
    if (parts.contains(name)) name = part->GetGameObject().Path();
    // Only a repeated name is replaced by its path; the first part found keeps the short one. The
    // same name is used in both objects, so a moveable part's health and its push can be matched
    // by key.
    parts[name] = part->HealthPercent();
    if (const auto* moveable = dynamic_cast<const MoveableDO*>(part)) pushed[name] = moveable->PushedDistance();
  }
  player["parts"] = std::move(parts);
  player["pushedIn"] = std::move(pushed);
  // Detached is tested before loose, so a panel for which both hold is reported as "detached".
  // Without a VehicleDamageController the object stays empty.
  nlohmann::json panels = nlohmann::json::object();
  if (const auto* damage = vehicle.GetComponent<VehicleDamageController>())
    for (const sk::Ref<DetachableObject>& ref : damage->DetachableObjects)
      if (const DetachableObject* panel = ref.Get())
        panels[panel->GetGameObject().Name] = panel->IsDetached() ? "detached"
                                              : panel->IsLoose()  ? "loose"
                                                                  : "attached";
  player["panels"] = std::move(panels);
}

}  // namespace

nlohmann::json ReportSections::Player() {
  if (!sk::Engine::Exists()) return nullptr;
  const VehicleController* vehicle = Autopilot::FindPlayerVehicle();
  if (!vehicle) return nullptr;
  const sk::Transform& transform = vehicle->GetTransform();
  // The library turns a braced list into an object only when each element is a pair that starts
  // with a string; an element of another shape would turn the whole value into an array.
  nlohmann::json player = {{"object", vehicle->GetGameObject().Name},
                           {"position", Triple(transform.Position())},
                           {"euler", Triple(transform.EulerAngles())},
                           {"speed", vehicle->CurrentSpeed()},
                           {"speedInHour", vehicle->SpeedInHour()},
                           {"grounded", vehicle->VehicleIsGrounded()},
                           // Degrees between heading and travel, positive sliding to the right
                           // (0 below 1 m/s, where the direction of travel means little).
                           {"slipAngle", vehicle->CurrentSpeed() >= 1.0f ? vehicle->VelocityAngle() : 0.0f}};
  // The keys set in this block exist only for a CarController; for another kind of vehicle they
  // are absent, not null.
  if (const auto* car = dynamic_cast<const CarController*>(vehicle)) {
    // What the driver last did with the car: gear (-1 reverse, 0 neutral), engine speed, the
    // towed trailer's object, and the lights.
    player["gear"] = car->CurrentGear();
    player["rpm"] = car->EngineRPM;
    // The cast reaches the scene component behind the trailer, which gives its object's name. A
    // null pointer casts to null, so a car without a trailer ends up as a JSON null below.
    const auto* trailer = dynamic_cast<const sk::Component*>(car->ConnectedTrailer());
    // Both branches are wrapped in json because a string and nullptr have no common type for the
    // conditional.
    player["trailer"] = trailer ? nlohmann::json(trailer->GetGameObject().Name) : nlohmann::json(nullptr);
    if (const auto* lighting = car->GetGameObject().GetComponent<CarLighting>()) {
      player["mainLights"] = lighting->MainLightsIsOn;
      player["turns"] = static_cast<int>(lighting->CurrentTurnsState);
    }
    // A two-wheeler: its lean (degrees, positive leaning left) and whether it has crashed.
    if (const auto* bike = dynamic_cast<const BikeController*>(car))
      player["bike"] = {{"lean", bike->Roll()}, {"inCrash", bike->InCrash}};
    // A car with no engine part assigned reports 1, the same as an undamaged engine.
    const DamageableObject* engine = car->EngineDamageableObject.Get();
    player["engineHealth"] = engine ? engine->HealthPercent() : 1.0f;
  }
  AddDamage(*vehicle, player);
  return player;
}

nlohmann::json ReportSections::AiDrivers() {
  nlohmann::json drivers = nlohmann::json::array();
  if (!sk::Engine::Exists()) return drivers;
  // May be null; the drivers are then listed without the values taken from a record.
  const RaceMonitor* monitor = sk::GameObject::FindObjectOfType<RaceMonitor>();
  for (const BaseAIControl* driver : sk::GameObject::FindObjectsOfType<BaseAIControl>()) {
    if (!driver->Enabled()) continue;  // a driver that could not set itself up drives nothing
    // Progress and path length start as null so that both keys are present for every listed
    // driver; they are filled in below for one that follows a path.
    nlohmann::json entry = {{"object", driver->GetGameObject().Name},
                            {"kind", KindOf(*driver)},
                            {"progress", nullptr},
                            {"pathLength", nullptr},
                            {"resets", driver->Resets},
                            {"speed", driver->Car ? driver->Car->CurrentSpeed() : 0.0f},
                            {"driftAngle", driver->Car ? driver->Car->VelocityAngle() : 0.0f}};
    // These three keys appear only for a chaser. Its target may be unset, in which case the name
    // and the distance are null; the distance is a straight line between the two positions, not
    // one along a road.
    if (const auto* chaser = dynamic_cast<const PursuitAIControl*>(driver)) {
      entry["inPursuit"] = chaser->InPursuit;
      const sk::Rigidbody* target = chaser->TargetRB.Get();
      entry["target"] = target ? nlohmann::json(target->GetGameObject().Name) : nlohmann::json(nullptr);
      entry["distanceToTarget"] =
          target ? nlohmann::json(sk::VecMath::Distance(target->Position(), chaser->GetTransform().Position()))
                 : nlohmann::json(nullptr);
    }
    const auto* follower = dynamic_cast<const PositioningAIControl*>(driver);
    if (follower && follower->AIPath) {
      entry["progress"] = follower->ProgressDistance;
      entry["pathLength"] = follower->AIPath->Length();
    }
    // The && binds tighter than the ?:, so the monitor is asked only when both pointers are set. A
    // driver that has not joined the monitor yet has no record, and its entry lacks all the keys
    // below.
    if (const RaceMonitor::Record* record = follower && monitor ? monitor->Find(*follower) : nullptr) {
      entry["startProgress"] = record->StartProgress;
      entry["lapTimes"] = record->LapTimes;
      entry["longestOffRoad"] = record->LongestOffRoad;
      entry["offRoadTime"] = record->TotalOffRoad;
      entry["topSpeed"] = record->TopSpeed;
      entry["overtakes"] = record->Overtakes;
      entry["topDriftAngle"] = record->TopDriftAngle;
      nlohmann::json drifts = nlohmann::json::array();
      // The last slide may still be under way, so its peak and seconds can be larger in a later
      // report.
      for (const RaceMonitor::Drift& drift : record->Drifts)
        drifts.push_back({{"at", drift.Progress}, {"peak", drift.PeakAngle}, {"seconds", drift.Seconds}});
      entry["drifts"] = std::move(drifts);
    }
    drivers.push_back(std::move(entry));
  }
  return drivers;
}

nlohmann::json ReportSections::Level() {
  const int index = sk::Engine::Get().ActiveScene().BuildIndex();
  // Both ends of the range count as levels. In any other scene the number is null while the
  // remaining values are still reported.
  const bool level = index >= LevelLoading::FirstLevel && index <= LevelLoading::LastLevel;
  return {{"state", LevelRun::Name(LevelRun::Current())},
          {"stateTime", LevelRun::StateTime()},
          {"number", level ? nlohmann::json(index) : nlohmann::json(nullptr)},
          {"coinsAdded", LevelRun::CoinsAdded},
          {"advertRequests", AdsController::RequestsRaised},
          {"interstitialsShown", AdsController::InterstitialsShown}};
}

nlohmann::json ReportSections::Garage() {
  if (!sk::Engine::Exists()) return nullptr;
  const Car_Select* garage = sk::GameObject::FindObjectOfType<Car_Select>();
  if (!garage) return nullptr;
  // An unset reference counts as not showing, and so does an object that is hidden through an
  // inactive parent.
  auto shown = [](const sk::Ref<sk::GameObject>& object) { return object && object->ActiveInHierarchy(); };
  // Guards the lookup of the title: an index out of range is still reported as it is, with an
  // empty title.
  const bool known = garage->car_index >= 0 && garage->car_index < garage->Count();
  return {{"shown", garage->car_index},
          {"title", known ? garage->Car_templates[garage->car_index].Title : std::string()},
          {"buyPanel", shown(garage->Buy_Panel)},
          {"selectButton", shown(garage->Next_btn)},
          {"mainMenu", shown(garage->MainMenu)},
          {"levelMenu", shown(garage->LevelSelection)}};
}
