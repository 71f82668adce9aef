#pragma once
// Game-wide options, part of the "Settings" asset.
#include <vector>

#include "core/MeasurementSystem.h"
#include "engine/data/DataAsset.h"
#include "engine/data/TemplateRef.h"
#include "engine/scene/Reflect.h"

class GameSettings : public sk::DataAsset {
 public:
  // Unit of the speeds shown to the player.
  MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;
  // The vehicles a level may spawn for the player, indexed by the saved current-car index.
  // Each entry names a car template ({"template": "templates/cars/..."}); the templates are
  // checked when the settings are read and built with Instantiate. Readers that need a
  // particular vehicle type test the template's root with RootHas.
  std::vector<sk::TemplateRef<>> AvailableVehicles;

  // A speed in metres per second as shown to the player: km/h for KM, mph for Mile.
  float SpeedInHour(float metresPerSecond) const;

  static void Reflect(sk::Reflector<GameSettings>& r) {
    r.Base<sk::DataAsset>();
    r.Field("EnumMeasurementSystem", &GameSettings::EnumMeasurementSystem);
    r.Field("AvailableVehicles", &GameSettings::AvailableVehicles);
  }
};
