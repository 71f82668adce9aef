// How the game's two car templates feel to a player, on a flat asphalt pad: full steering held
// at speed runs wide or slides but never spins, a hand-brake pull starts a slide that can be
// ended, the boost is faster, the brakes stop the cars short, a ramp carries a car up, and the
// automatic box never shifts back within its hold time. (bench/HandlingBench prints the same
// manoeuvres as a table for tuning.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "CarTestSupport.h"
#include "damage/DetachableObject.h"
#include "engine/data/AssetPaths.h"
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

struct SteerCase {
  const char* Car;
  float Kmh;
};

class FullSteer : public ::testing::TestWithParam<SteerCase> {};

// Keys and touch steer only go to full: held at speed on full throttle, the car runs wide or
// slides with its travel at most 45° off its heading, and let go it straightens within 3 s.
TEST_P(FullSteer, HeldAtSpeedOnThrottleNeverSpinsAndLetGoStraightens) {
  Pad pad(GetParam().Car);
  ASSERT_TRUE(pad.Reach(GetParam().Kmh));
  pad.Driver().Steering = 1.0f;
  float worst = 0.0f;
  for (int i = 0; i < 6 * 50; ++i) {
    pad.scene.Steps(1);
    worst = std::max(worst, std::fabs(pad.Slip()));
  }
  EXPECT_LT(worst, 45.0f) << "slip angle";
  EXPECT_GT(pad.car->CurrentSpeed(), 5.0f) << "it kept going";
  pad.Driver().Steering = 0.0f;
  pad.scene.Seconds(3.0);
  EXPECT_LT(std::fabs(pad.Slip()), 5.0f);
  EXPECT_LT(std::fabs(pad.car->RB()->AngularVelocity().y), 0.2f) << "yaw rate, rad/s";
}

INSTANTIATE_TEST_SUITE_P(Cars, FullSteer,
                         ::testing::Values(SteerCase{SportsCar, 60.0f}, SteerCase{SportsCar, 100.0f},
                                           SteerCase{SportsCar, 150.0f}, SteerCase{Pickup, 60.0f},
                                           SteerCase{Pickup, 100.0f}),
                         [](const auto& info) {
                           return std::string(info.param.Car == SportsCar ? "SportsCar" : "Pickup") +
                                  std::to_string(static_cast<int>(info.param.Kmh));
                         });

class HandBrakeSlide : public ::testing::TestWithParam<const char*> {};

// The hand brake pulled at 60 km/h with half steer throws the tail out into a slide of at
// least 20° but no spin; full throttle and full counter-steer keep either car sliding at 20° or
// more for the last of 3 s, and letting go of both ends it.
TEST_P(HandBrakeSlide, ReachesTwentyDegreesIsHeldOnThrottleAndEndsWhenLetGo) {
  Pad pad(GetParam());
  ASSERT_TRUE(pad.Reach(60.0f));
  ScriptedDriver& driver = pad.Driver();
  driver.Throttle = 0.0f;
  driver.Steering = 0.5f;
  driver.HandBrakeHeld = true;
  float peak = 0.0f;
  for (int i = 0; i < 40; ++i) {
    pad.scene.Steps(1);
    peak = std::max(peak, std::fabs(pad.Slip()));
  }
  driver.HandBrakeHeld = false;
  // Full throttle and full counter-steer, towards the travel.
  driver.Throttle = 1.0f;
  driver.Steering = pad.Slip() >= 0.0f ? 1.0f : -1.0f;
  float held = 180.0f;
  for (int i = 0; i < 150; ++i) {
    pad.scene.Steps(1);
    peak = std::max(peak, std::fabs(pad.Slip()));
    if (i >= 75) held = std::min(held, std::fabs(pad.Slip()));
  }
  EXPECT_GE(peak, 20.0f);
  EXPECT_LT(peak, 70.0f) << "a slide, not a spin";
  // The rear-driven car's spinning rear wheels keep it sliding; the four-wheel-driven pickup,
  // whose front wheels would pull it straight, is kept in the slide by its yaw help while the
  // driver counter-steers.
  EXPECT_GE(held, 20.0f) << "throttle and steering keep it sliding";
  driver.Throttle = 0.0f;
  driver.Steering = 0.0f;
  EXPECT_GT(pad.scene.Until([&] { return std::fabs(pad.Slip()) < 5.0f; }, 3.0), 0.0) << "the slide ends";
}

INSTANTIATE_TEST_SUITE_P(Cars, HandBrakeSlide, ::testing::Values(SportsCar, Pickup), [](const auto& info) {
  return std::string(info.param == SportsCar ? "SportsCar" : "Pickup");
});

// Held from standstill, the boost gets the sports car to 100 km/h sooner; held at top speed,
// it takes the car faster while it lasts.
TEST(CarBoost, IsFasterFromRestAndAtTopSpeed) {
  auto zeroTo100 = [](bool boost) {
    Pad pad(SportsCar);
    pad.Driver().BoostHeld = boost;
    pad.Driver().Throttle = 1.0f;
    return pad.scene.Until([&] { return pad.Kmh() >= 100.0f; }, 20.0);
  };
  const double plain = zeroTo100(false);
  const double boosted = zeroTo100(true);
  ASSERT_GT(plain, 0.0);
  ASSERT_GT(boosted, 0.0);
  EXPECT_LT(boosted, plain - 0.3);

  Pad pad(SportsCar);
  pad.Driver().Throttle = 1.0f;
  pad.scene.Seconds(40.0);
  const float top = pad.Kmh();
  pad.Driver().BoostHeld = true;
  float best = top;
  for (int i = 0; i < 4 * 50; ++i) {
    pad.scene.Steps(1);
    best = std::max(best, pad.Kmh());
  }
  EXPECT_GT(best, top + 8.0f);
}

struct BrakeCase {
  const char* Car;
  float MaxDistance;  // m from 100 km/h
};

class Braking : public ::testing::TestWithParam<BrakeCase> {};

// Full brake from 100 km/h: the car stops within its distance, straight.
TEST_P(Braking, FromHundredStopsShortAndStraight) {
  Pad pad(GetParam().Car);
  ASSERT_TRUE(pad.Reach(100.0f));
  const sk::Vec3 start = pad.car->GetTransform().Position();
  const float heading = Heading(*pad.car);
  pad.Driver().Throttle = 0.0f;
  pad.Driver().Brake = 1.0f;
  ASSERT_GT(pad.scene.Until([&] { return pad.car->CurrentSpeed() < 0.3f; }, 10.0), 0.0);
  const float distance = glm::distance(pad.car->GetTransform().Position(), start);
  EXPECT_LT(distance, GetParam().MaxDistance);
  EXPECT_GT(distance, 25.0f) << "tyres, not a wall";
  EXPECT_NEAR(Heading(*pad.car), heading, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Cars, Braking, ::testing::Values(BrakeCase{SportsCar, 40.0f}, BrakeCase{Pickup, 45.0f}),
                         [](const auto& info) {
                           return std::string(info.param.Car == SportsCar ? "SportsCar" : "Pickup");
                         });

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

// The test track's ramp (a 15° wedge up onto a 2.5 m table and down the other side), read from
// the scene so the test drives what a player drives at, taken at 50 km/h by the rally hatch:
// its nose clears the foot of the ramp, so no knock loosens a bumper or the bonnet, and it comes
// down the far side upright and still going. (A bumper torn off there lay in the car's path,
// wedged under its floor and threw it over.)
TEST(CarRamp, TheRallyHatchTakesTheTestTrackRampAtFiftyWithEveryPartOn) {
  CarScene scene(600.0f, 100.0f, 25.0f);
  std::ifstream file(sk::AssetPaths::Root() + "/scenes/93_test_track.json");
  const sk::Json track = sk::Json::parse(file);
  sk::Json ramp;
  for (const sk::Json& object : track["objects"])
    if (object.value("name", "") == "Ramp15") ramp = object;
  ASSERT_TRUE(ramp.is_object()) << "the test track has its ramp";
  ramp["position"] = {0.0f, 0.0f, 30.0f};
  ASSERT_NE(sk::SceneLoader::Instantiate(ramp, "Ramp15"), nullptr);

  CarController* car = scene.Template("templates/cars/RallyHatch.json", sk::Vec3(0.0f, 0.1f, -80.0f));
  ASSERT_NE(car, nullptr);
  scene.Seconds(1.0);
  std::vector<sk::Ref<DetachableObject>> parts;
  for (DetachableObject* part : car->GetComponentsInChildren<DetachableObject>(true)) parts.emplace_back(part);
  ASSERT_FALSE(parts.empty());
  ScriptedDriver& driver = *scene.Driver;
  driver.Throttle = 1.0f;
  ASSERT_GT(scene.Until([&] { return car->SpeedInHour() >= 50.0f; }, 10.0), 0.0);
  float highest = 0.0f;
  while (car->GetTransform().Position().z < 70.0f && scene.engine.Clock().GameTime() < 30.0) {
    driver.Throttle = car->SpeedInHour() < 50.0f ? 0.6f : 0.0f;
    scene.Steps(1);
    highest = std::max(highest, car->GetTransform().Position().y);
  }
  EXPECT_GT(highest, 2.4f) << "up onto the table";
  EXPECT_GT(car->GetTransform().Position().z, 70.0f) << "down the far side and on";
  EXPECT_GT(car->GetTransform().Up().y, 0.95f) << "upright";
  EXPECT_GT(car->SpeedInHour(), 35.0f);
  int loose = 0;
  for (const sk::Ref<DetachableObject>& part : parts)
    if (!part || part->IsLoose()) ++loose;
  EXPECT_EQ(loose, 0) << "body parts knocked loose";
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
