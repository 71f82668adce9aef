// How the game's car templates feel to a player, on a flat asphalt pad: a ramp carries a car up,
// and the automatic box never shifts back within its hold time. (bench/HandlingBench prints
// these manoeuvres and more as a table for tuning.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CarTestSupport.h"
#include "engine/physics/BoxCollider.h"

using namespace cartest;

namespace {

constexpr const char* SportsCar = "templates/cars/SportsCar.json";
constexpr const char* Pickup = "templates/cars/Pickup.json";

// A pad wide enough for circles at 150 km/h, with the car at rest near one end, facing +z.
struct Pad {
  CarScene scene{3000.0f, 2400.0f, 100.0f};
  CarController* car = nullptr;

  explicit Pad(const std::string& path, float z = -1300.0f) {
    car = scene.Template(path, sk::Vec3(0.0f, 0.1f, z));
    scene.Seconds(1.0);
  }
  ScriptedDriver& Driver() { return *scene.Driver; }
  float Kmh() const { return car->CurrentSpeed() * 3.6f; }
  // Slip angle between heading and travel (degrees); 0 when hardly moving.
  float Slip() const { return car->CurrentSpeed() > 1.0f ? car->VelocityAngle() : 0.0f; }
  // Full throttle straight ahead up to the speed.
  bool Reach(float kmh) {
    Driver().Throttle = 1.0f;
    return scene.Until([&] { return Kmh() >= kmh; }, 40.0) > 0.0;
  }
};

// A ramp as the scenes build one (a convex mesh collider given by its six corners) leading onto
// a 2.5 m table: driven at 40 km/h the car climbs it on its wheels and rolls along the top.
TEST(CarRamp, CarriesTheCarUpOntoTheTable) {
  CarScene scene(600.0f, 100.0f, 25.0f);
  sk::GameObject* ramp = sk::GameObject::Create("Ramp");
  ramp->GetTransform().SetPosition(sk::Vec3(0.0f, 1.25f, 0.0f));
  auto* wedge = ramp->AddComponent<sk::MeshCollider>();
  wedge->SetMesh({sk::Vec3(-4, -1.25f, -4.665f), sk::Vec3(4, -1.25f, -4.665f), sk::Vec3(-4, -1.25f, 4.665f),
                  sk::Vec3(4, -1.25f, 4.665f), sk::Vec3(-4, 1.25f, 4.665f), sk::Vec3(4, 1.25f, 4.665f)},
                 {});
  wedge->SetConvex(true);
  sk::GameObject* table = sk::GameObject::Create("Table");
  table->GetTransform().SetPosition(sk::Vec3(0.0f, 1.25f, 4.665f + 15.0f));
  table->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(8.0f, 2.5f, 30.0f));

  CarController* car = scene.Template(SportsCar, sk::Vec3(0.0f, 0.1f, -80.0f));
  ScriptedDriver& driver = *scene.Driver;
  driver.Throttle = 1.0f;
  ASSERT_GT(scene.Until([&] { return car->SpeedInHour() >= 40.0f; }, 10.0), 0.0);
  float highest = 0.0f;
  while (car->GetTransform().Position().z < 15.0f && scene.engine.Clock().GameTime() < 30.0) {
    driver.Throttle = car->SpeedInHour() < 40.0f ? 0.6f : 0.0f;
    scene.Steps(1);
    highest = std::max(highest, car->GetTransform().Position().y);
  }
  EXPECT_GT(car->GetTransform().Position().z, 15.0f) << "it drove onto the table";
  EXPECT_GT(car->GetTransform().Position().y, 2.2f) << "on top, not under or through";
  EXPECT_TRUE(car->VehicleIsGrounded());
  EXPECT_GT(car->GetTransform().Up().y, 0.95f);
  EXPECT_GT(car->CurrentSpeed(), 5.0f) << "no dead stop against the ramp";
}

// A gear change and its time.
struct Change {
  double Time;
  int From, To;
};

// The automatic box keeps its patience: over grass strips on full throttle, braking to rest
// with the brake held on into reverse, and with a dead engine holding the brake at standstill,
// no change goes back the other way (or into or out of reverse) sooner than the hold time after
// the change before it.
TEST(CarGearbox, NoChangeBackWithinTheHoldTime) {
  CarScene scene(3000.0f, 100.0f, 10.0f);
  // Grass strips 8 m deep every 30 m: grip changes under the drive wheels again and again.
  for (float z = -1400.0f; z < 1400.0f; z += 30.0f) {
    sk::GameObject* grass = sk::GameObject::Create("Grass");
    grass->GetTransform().SetPosition(sk::Vec3(0.0f, 0.0f, z));
    auto* strip = grass->AddComponent<sk::MeshCollider>();
    strip->SetMesh(
        {sk::Vec3(-50, 0.001f, 0), sk::Vec3(50, 0.001f, 0), sk::Vec3(-50, 0.001f, 8), sk::Vec3(50, 0.001f, 8)},
        {0, 2, 1, 1, 2, 3});
    auto surface = std::make_shared<GroundConfig>();
    surface->WheelStiffness = 0.6f;
    grass->AddComponent<ObjectGroundEntity>()->GroundConfig = sk::AssetRef<GroundConfig>(surface);
  }
  CarController* car = scene.Template(SportsCar, sk::Vec3(0.0f, 0.1f, -1450.0f));
  ScriptedDriver& driver = *scene.Driver;
  double now = 0.0;
  std::vector<Change> changes;
  int previous = car->CurrentGear();
  car->OnChangeGearAction.Add([&](int gear) {
    changes.push_back({now, previous, gear});
    previous = gear;
  });
  auto run = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5); ++i) {
      scene.Steps(1);
      now += CarScene::Step;
    }
  };
  run(1.0);
  driver.Throttle = 1.0f;
  run(20.0);
  EXPECT_GE(car->CurrentGear(), 3) << "it drove up through the gears";
  // Brake to rest and hold the brake on: neutral, then reverse after a pause.
  driver.Throttle = 0.0f;
  driver.Brake = 1.0f;
  run(12.0);
  EXPECT_EQ(car->CurrentGear(), -1);
  ASSERT_GE(changes.size(), 3u);
  const float hold = car->Gearbox.ShiftHoldTime;
  EXPECT_GE(hold, 0.3f);
  const Change& intoReverse = changes.back();
  ASSERT_EQ(intoReverse.To, -1);
  ASSERT_EQ(changes[changes.size() - 2].To, 0);
  EXPECT_GE(intoReverse.Time - changes[changes.size() - 2].Time, hold - 1e-6) << "a pause at standstill";
  // A dead engine with the brake held at standstill.
  driver.Brake = 0.0f;
  driver.Throttle = 1.0f;
  run(3.0);
  driver.Throttle = 0.0f;
  driver.HandBrakeHeld = true;
  run(3.0);
  ASSERT_TRUE(car->EngineDamageableObject);
  car->EngineDamageableObject->SetDamage(1e9f);
  driver.HandBrakeHeld = false;
  driver.Brake = 1.0f;
  const size_t before = changes.size();
  run(2.0);
  EXPECT_LE(changes.size() - before, static_cast<size_t>(2.0 / hold) + 1) << "not a change every step";

  for (size_t i = 1; i < changes.size(); ++i) {
    const Change& a = changes[i - 1];
    const Change& b = changes[i];
    const bool back = (a.To - a.From) * (b.To - b.From) < 0;
    const bool reverse = a.To < 0 || a.From < 0 || b.To < 0;
    if (back || reverse) {
      EXPECT_GE(b.Time - a.Time, hold - 1e-6)
          << a.From << ">" << a.To << " at " << a.Time << " s, then " << b.From << ">" << b.To << " at " << b.Time;
    }
  }
}

}  // namespace
