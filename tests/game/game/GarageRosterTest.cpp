// The vehicle roster as the garage shows it: one vehicle index everywhere (the garage's display
// model i is built from the settings' vehicle template i, the one a level spawns or names
// "Car_" + i), the starter vehicle free, and each vehicle's four stats derived from its real
// figures, so the bars tell the player the truth:
//   Speed  = top speed (km/h, 40 s of full throttle on a flat road) / 3
//   Break  = (mean deceleration from 100 km/h to rest under full brake, m/s², - 6) × 25
//   Engine = peak engine power (kW, turbo included) / 3.3
//   Nitro  = boost seconds × boost power share × 25 (0 without boost)
// each rounded and kept within 0 … 100.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data/JsonFile.h"
#include "game/vehicle/CarTestSupport.h"

namespace {

using cartest::CarScene;

struct Figures {
  float TopSpeed = 0.0f;      // km/h
  float Deceleration = 0.0f;  // m/s²
  float PowerKw = 0.0f;
  float Boost = 0.0f;  // seconds × power share
};

int Stat(float value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 100); }

Figures Measure(const std::string& templatePath) {
  Figures f;
  CarScene scene(3400.0f, 60.0f, 25.0f);
  CarController* car = scene.Template(templatePath, sk::Vec3(0.0f, 0.1f, -1650.0f));
  if (!car) return f;
  cartest::ScriptedDriver& driver = *scene.Driver;
  scene.Seconds(1.0);
  driver.Throttle = 1.0f;
  for (int i = 0; i < 40 * 50; ++i) {
    scene.Steps(1);
    f.TopSpeed = std::max(f.TopSpeed, car->SpeedInHour());
  }
  // Back down to 100 km/h off the throttle, then full brake to rest.
  driver.Throttle = 0.0f;
  driver.Brake = 0.3f;
  scene.Until([&] { return car->SpeedInHour() <= 100.0f; }, 60.0);
  const float from = car->CurrentSpeed();
  driver.Brake = 1.0f;
  const double seconds = scene.Until([&] { return car->CurrentSpeed() < 0.5f; }, 20.0);
  f.Deceleration = seconds > 0.0 ? static_cast<float>((from - 0.5f) / seconds) : 0.0f;

  const EngineConfig& engine = car->Engine;
  const float torque = engine.MaxMotorTorque * (1.0f + (engine.EnableTurbo ? engine.TurboAdditionalTorque : 0.0f));
  for (float rpm = engine.MinRPM; rpm <= engine.MaxRPM; rpm += 50.0f)
    f.PowerKw = std::max(f.PowerKw, torque * engine.MotorTorqueFromRpmCurve.Evaluate(rpm / 1000.0f) * rpm * 2.0f *
                                        3.14159265f / 60.0f / 1000.0f);
  f.Boost = engine.EnableBoost ? engine.BoostAmount * engine.BoostAdditionalPower : 0.0f;
  return f;
}

const sk::Json* CarSelectOf(const sk::Json& scene) {
  for (const auto& object : scene["objects"]) {
    if (!object.contains("components")) continue;
    for (const auto& component : object["components"])
      if (component.value("type", "") == "Car_Select") return &component;
  }
  return nullptr;
}

// The template a display model of the showroom is instanced from.
std::string DisplayTemplate(const sk::Json& scene, const std::string& ref) {
  for (const auto& object : scene["objects"]) {
    if (object.value("name", "") != "Showroom") continue;
    for (const auto& child : object["children"])
      if ("/Showroom/" + child.value("name", "") == ref) return child.value("template", "");
  }
  return {};
}

TEST(GarageRoster, EveryVehicleHasOneIndexAndStatsFromItsRealFigures) {
  const sk::Json scene = sk::JsonFile::ReadAsset("scenes/00_garage.json");
  const sk::Json settings = sk::JsonFile::ReadAsset("resources/Settings.json");
  const sk::Json& vehicles = settings["GameSettings"]["AvailableVehicles"];
  const sk::Json* garage = CarSelectOf(scene);
  ASSERT_NE(garage, nullptr);
  const sk::Json& templates = (*garage)["Car_templates"];
  ASSERT_EQ(templates.size(), vehicles.size()) << "the garage shows every vehicle a level can drive";
  ASSERT_GE(templates.size(), 4u);
  for (size_t i = 0; i < templates.size(); ++i) {
    const sk::Json& entry = templates[i];
    const std::string path = vehicles[i]["template"];
    SCOPED_TRACE(path);
    EXPECT_EQ(DisplayTemplate(scene, entry["vehicle"]["ref"]), path) << "display model " << i;
    if (i == 0) EXPECT_EQ(entry["price"], 0) << "the starter vehicle is free";
    if (i > 0) EXPECT_GT(entry["price"].get<int>(), 0);
    const Figures f = Measure(path);
    std::printf("%s: %.0f km/h, %.1f m/s² braking, %.0f kW, boost %.1f\n", path.c_str(), f.TopSpeed, f.Deceleration,
                f.PowerKw, f.Boost);
    EXPECT_NEAR(entry["Speed"].get<int>(), Stat(f.TopSpeed / 3.0f), 3);
    EXPECT_NEAR(entry["Break"].get<int>(), Stat((f.Deceleration - 6.0f) * 25.0f), 3);
    EXPECT_NEAR(entry["Engine"].get<int>(), Stat(f.PowerKw / 3.3f), 3);
    EXPECT_NEAR(entry["Nitro"].get<int>(), Stat(f.Boost * 25.0f), 3);
  }
}

}  // namespace
