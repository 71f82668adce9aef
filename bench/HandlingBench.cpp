// The handling table: each car template of the game driven headless through the manoeuvres a
// player tries first, on a flat pad of asphalt (with grass strips, a ramp and a jump where a
// manoeuvre needs them), with the figure of every row printed beside its target:
//
//   full steer held on full throttle at 60, 100 and 150 km/h: the largest slip angle (between
//     heading and travel), whether the car spun, and whether it straightens when let go;
//   hand brake at 60 km/h with half steer, then full throttle and counter-steer through the bend,
//     then let go: the slide's peak and held angle, and whether it ends; and the same slide met
//     with full counter-steer: the largest slip the other way;
//   the hand brake as keys pull it (full steer at 70 km/h), caught with counter-steer on half
//     throttle: the largest slip, and whether it straightens;
//   0-100 km/h and top speed, without and with the boost held;
//   braking from 100 km/h: distance and mean deceleration;
//   the brake held on to standstill: the pause before reverse engages, and reverse top speed;
//   the hand brake alone from 100 km/h in a straight line: mean deceleration;
//   full throttle from rest on grass and over alternating asphalt and grass: gear changes
//     undone within a second;
//   the test track's ramp and jump at speed: the height reached, time in the air, whether the
//     car came through, and the wheels and body parts the knocks cost it;
//   cornering grip at 100 km/h with the steering wound in slowly: the largest sustained lateral
//     acceleration and the body roll there;
//   a dead engine with the brake held at standstill: gear changes in 2 s.
//
// Run it after every change to a car's numbers: ./build/bench/HandlingBench [template ...]
// (default: every car template in templates/cars); --trace MANOEUVRE [template] prints one
// manoeuvre's run every 0.1 s instead (see TraceManoeuvre).
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "damage/DetachableObject.h"
#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicle/CarController.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/ICarControl.h"
#include "vehicle/ObjectGroundEntity.h"
#include "vehicle/Wheel.h"

namespace {

constexpr double Step = 0.02;
constexpr float Gravity = 9.81f;
constexpr float Kmh = 3.6f;

// The six driver inputs, set by the manoeuvre.
class BenchDriver : public sk::Component, public ICarControl {
 public:
  float Throttle = 0.0f, Brake = 0.0f, Steering = 0.0f;
  bool HandBrakeHeld = false, BoostHeld = false;

  float Acceleration() const override { return Throttle; }
  float BrakeReverse() const override { return Brake; }
  float Horizontal() const override { return Steering; }
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override { return HandBrakeHeld; }
  bool Boost() const override { return BoostHeld; }
};

// A gear change and when it happened.
struct Shift {
  double Time;
  int From, To;
};

// Changes between forward gears that were undone (the other way) within `window` seconds.
int ShiftsUndone(const std::vector<Shift>& shifts, double window) {
  int undone = 0;
  for (size_t i = 1; i < shifts.size(); ++i) {
    const Shift& a = shifts[i - 1];
    const Shift& b = shifts[i];
    if (a.From < 1 || a.To < 1 || b.From < 1 || b.To < 1) continue;
    if ((a.To - a.From) * (b.To - b.From) < 0 && b.Time - a.Time < window) ++undone;
  }
  return undone;
}

std::string ShiftList(const std::vector<Shift>& shifts, size_t most = 14) {
  std::string text;
  for (size_t i = 0; i < shifts.size() && i < most; ++i) {
    if (text.empty()) text = std::to_string(shifts[i].From);
    text += ">" + std::to_string(shifts[i].To);
  }
  if (shifts.size() > most) text += "...";
  return text.empty() ? "-" : text;
}

// A flat pad with one car on it. The pad is asphalt-grip ground, optionally with strips of
// another grip across the driving direction.
class Pad {
 public:
  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  CarController* Car = nullptr;
  BenchDriver* Driver = nullptr;
  double Time = 0.0;
  std::vector<Shift> Shifts;

  // A rectangle of ground (top at y = 0) from (x0, z0) to (x1, z1); stiffness < 0 leaves the
  // scene's default surface.
  void Ground(float x0, float z0, float x1, float z1, float stiffness = -1.0f, float cell = 50.0f) {
    sk::GameObject* ground = sk::GameObject::Create("Pad");
    const int nx = std::max(1, static_cast<int>((x1 - x0) / cell));
    const int nz = std::max(1, static_cast<int>((z1 - z0) / cell));
    std::vector<sk::Vec3> vertices;
    std::vector<uint32_t> indices;
    for (int z = 0; z <= nz; ++z)
      for (int x = 0; x <= nx; ++x) vertices.emplace_back(x0 + (x1 - x0) * x / nx, 0.0f, z0 + (z1 - z0) * z / nz);
    for (int z = 0; z < nz; ++z)
      for (int x = 0; x < nx; ++x) {
        const uint32_t a = static_cast<uint32_t>(z * (nx + 1) + x), b = a + 1;
        const uint32_t c = a + static_cast<uint32_t>(nx + 1), d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    ground->AddComponent<sk::MeshCollider>()->SetMesh(std::move(vertices), std::move(indices));
    if (stiffness >= 0.0f) {
      auto surface = std::make_shared<GroundConfig>();
      surface->Caption = "Bench surface";
      surface->WheelStiffness = stiffness;
      ground->AddComponent<ObjectGroundEntity>()->GroundConfig = sk::AssetRef<GroundConfig>(surface);
    }
  }

  // The car from a template of the game's assets, at rest at z, heading along +z.
  bool Place(const std::string& templatePath, float z = 0.0f, float x = 0.0f) {
    sk::Log::Get().Echo = false;
    const sk::Json description = {{"template", templatePath}, {"position", {x, 0.1f, z}}};
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, templatePath);
    if (!object) return false;
    Car = object->GetComponent<CarController>();
    if (!Car) return false;
    Driver = object->AddComponent<BenchDriver>();
    Car->SetCarControl(Driver);
    Car->OnChangeGearAction.Add([this](int gear) {
      Shifts.push_back({Time, previousGear_, gear});
      previousGear_ = gear;
    });
    Seconds(1.0);  // settle on the springs
    return true;
  }

  void Frame() {
    engine.Frame(Step);
    Time += Step;
    if (Trace && ++frames_ % 5 == 0) PrintTrace();
    history_.push_back(Car->RB()->Velocity());
    if (history_.size() > 26) history_.pop_front();
  }
  void Seconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / Step + 0.5); ++i) Frame();
  }
  // Runs until the condition holds; the seconds it took, or -1 when time ran out.
  double Until(const std::function<bool()>& condition, double maxSeconds) {
    const double start = Time;
    for (int i = 0; i < static_cast<int>(maxSeconds / Step + 0.5); ++i) {
      Frame();
      if (condition()) return Time - start;
    }
    return -1.0;
  }

  float SpeedKmh() const { return Car->CurrentSpeed() * Kmh; }
  // Slip angle: between heading and travel, degrees, positive when travel is to the right.
  float Slip() const { return Car->CurrentSpeed() > 1.0f ? Car->VelocityAngle() : 0.0f; }
  float YawRate() const { return Car->RB()->AngularVelocity().y; }
  // Lateral acceleration over the last half second, in g (positive to the car's right).
  float LateralG() const {
    if (history_.size() < 26) return 0.0f;
    const sk::Vec3 a = (history_.back() - history_.front()) / static_cast<float>(25 * Step);
    return glm::dot(a, Car->GetTransform().Right()) / Gravity;
  }
  // Body roll, degrees (positive leaning to the right).
  float Roll() const {
    const sk::Transform& t = Car->GetTransform();
    return glm::degrees(std::atan2(-t.Right().y, t.Up().y));
  }
  bool AllWheelsInAir() const {
    for (const sk::Ref<Wheel>& wheel : Car->Wheels)
      if (wheel && wheel->IsGrounded()) return false;
    return true;
  }
  sk::Vec3 Position() const { return Car->GetTransform().Position(); }

  // Full throttle straight ahead until the speed; true when reached.
  bool Reach(float kmh, double maxSeconds = 40.0) {
    Driver->Throttle = 1.0f;
    Driver->Brake = 0.0f;
    Driver->Steering = 0.0f;
    return Until([&] { return SpeedKmh() >= kmh; }, maxSeconds) >= 0.0;
  }
  // Holds the speed with the throttle for a while (straight unless steering is set).
  void Cruise(float kmh, double seconds) {
    const int steps = static_cast<int>(seconds / Step + 0.5);
    for (int i = 0; i < steps; ++i) {
      Driver->Throttle = std::clamp((kmh - SpeedKmh()) * 0.3f + 0.3f, 0.0f, 1.0f);
      Frame();
    }
  }

  // Prints the car's state every 0.1 s while set (--trace).
  static inline bool Trace = false;
  void PrintTrace() const {
    const sk::Vec3 at = Position();
    std::printf(
        "%6.2f s %6.1f km/h gear %2d %5.0f rpm thr %.2f brk %.2f str %+.2f slip %+6.1f yaw %+5.2f lat %+5.2f g "
        "roll %+5.1f at %.1f %.1f %.1f",
        Time, SpeedKmh(), Car->CurrentGear(), Car->EngineRPM, Driver->Throttle, Driver->Brake, Driver->Steering, Slip(),
        YawRate(), LateralG(), Roll(), at.x, at.y, at.z);
    for (const sk::Ref<Wheel>& wheel : Car->Wheels)
      if (wheel) std::printf(" | %.2f/%.2f", wheel->CurrentForwardSlip, wheel->CurrentSidewaysSlip);
    std::printf("\n");
  }

 private:
  int previousGear_ = 0;
  int frames_ = 0;
  std::deque<sk::Vec3> history_;
};

// A long strip for straight-line runs, a square for the circles.
void LongPad(Pad& pad) { pad.Ground(-150.0f, -100.0f, 150.0f, 4900.0f); }
void SquarePad(Pad& pad) { pad.Ground(-1500.0f, -200.0f, 1500.0f, 2800.0f, -1.0f, 100.0f); }

// --- the manoeuvres ------------------------------------------------------------------------------

struct Acceleration {
  double ZeroTo100 = -1;  // s
  float TopSpeed = 0;     // km/h, after 45 s
  std::string Shifts;
  int Undone = 0;
};

Acceleration Accelerate(const std::string& car, bool boost) {
  Pad pad;
  LongPad(pad);
  Acceleration result;
  if (!pad.Place(car)) return result;
  pad.Shifts.clear();
  pad.Driver->Throttle = 1.0f;
  pad.Driver->BoostHeld = boost;
  const double t = pad.Until([&] { return pad.SpeedKmh() >= 100.0f; }, 30.0);
  result.ZeroTo100 = t;
  result.Shifts = ShiftList(pad.Shifts);
  result.Undone = ShiftsUndone(pad.Shifts, 1.0);
  if (boost) return result;
  for (int i = 0; i < 45 * 50; ++i) {
    pad.Frame();
    result.TopSpeed = std::max(result.TopSpeed, pad.SpeedKmh());
  }
  return result;
}

// The boost held once the car runs at its top speed: the highest speed while it lasts.
float BoostAtTopSpeed(const std::string& car, float& before) {
  Pad pad;
  LongPad(pad);
  if (!pad.Place(car)) return 0.0f;
  pad.Driver->Throttle = 1.0f;
  pad.Seconds(45.0);
  before = pad.SpeedKmh();
  pad.Driver->BoostHeld = true;
  float best = before;
  for (int i = 0; i < 6 * 50; ++i) {
    pad.Frame();
    best = std::max(best, pad.SpeedKmh());
  }
  return best;
}

struct Braking {
  float Distance = -1;       // m from 100 km/h to rest
  float Deceleration = 0;    // m/s², mean
  double ReversePause = -1;  // s from standstill to reverse, brake held
  float ReverseTop = 0;      // km/h
  float Heading = 0;         // degrees turned while braking
};

Braking Brake(const std::string& car) {
  Pad pad;
  LongPad(pad);
  Braking result;
  if (!pad.Place(car) || !pad.Reach(100.0f)) return result;
  const float v0 = pad.Car->CurrentSpeed();
  const sk::Vec3 start = pad.Position();
  const sk::Vec3 heading = pad.Car->GetTransform().Forward();
  pad.Driver->Throttle = 0.0f;
  pad.Driver->Brake = 1.0f;
  if (pad.Until([&] { return pad.Car->CurrentSpeed() < 0.3f; }, 20.0) < 0.0) return result;
  result.Distance = glm::length(pad.Position() - start);
  result.Deceleration = v0 * v0 / (2.0f * result.Distance);
  result.Heading =
      glm::degrees(std::acos(std::clamp(glm::dot(heading, pad.Car->GetTransform().Forward()), -1.0f, 1.0f)));
  result.ReversePause = pad.Until([&] { return pad.Car->CurrentGear() < 0; }, 5.0);
  for (int i = 0; i < 15 * 50; ++i) {
    pad.Frame();
    if (pad.Car->VehicleDirection() < 0) result.ReverseTop = std::max(result.ReverseTop, pad.SpeedKmh());
  }
  return result;
}

struct HandBrakeStop {
  float Deceleration = 0;  // m/s², mean from 100 to 10 km/h
  float Distance = -1;     // m to rest
  float Heading = 0;
};

HandBrakeStop HandBrakeStraight(const std::string& car) {
  Pad pad;
  LongPad(pad);
  HandBrakeStop result;
  if (!pad.Place(car) || !pad.Reach(100.0f)) return result;
  const float v0 = pad.Car->CurrentSpeed();
  const sk::Vec3 start = pad.Position();
  const sk::Vec3 heading = pad.Car->GetTransform().Forward();
  pad.Driver->Throttle = 0.0f;
  pad.Driver->HandBrakeHeld = true;
  const double t = pad.Until([&] { return pad.SpeedKmh() < 10.0f; }, 30.0);
  if (t > 0.0) result.Deceleration = (v0 - pad.Car->CurrentSpeed()) / static_cast<float>(t);
  if (pad.Until([&] { return pad.Car->CurrentSpeed() < 0.3f; }, 10.0) >= 0.0)
    result.Distance = glm::length(pad.Position() - start);
  result.Heading =
      glm::degrees(std::acos(std::clamp(glm::dot(heading, pad.Car->GetTransform().Forward()), -1.0f, 1.0f)));
  return result;
}

struct FullSteer {
  float MaxSlip = 0;      // degrees
  float MaxLateralG = 0;  // g
  bool Spun = false;
  float SlipAfter = 0;  // degrees, 3 s after letting go
  float YawAfter = 0;   // rad/s
};

// Spun: travel more than 60° off the heading at some moment.
constexpr float SpinSlip = 60.0f;

FullSteer SteerAt(const std::string& car, float kmh) {
  Pad pad;
  SquarePad(pad);
  FullSteer result;
  if (!pad.Place(car) || !pad.Reach(kmh)) return result;
  pad.Cruise(kmh, 1.0);
  pad.Driver->Throttle = 1.0f;
  pad.Driver->Steering = 1.0f;
  for (int i = 0; i < 6 * 50; ++i) {
    pad.Frame();
    result.MaxSlip = std::max(result.MaxSlip, std::fabs(pad.Slip()));
    result.MaxLateralG = std::max(result.MaxLateralG, std::fabs(pad.LateralG()));
  }
  result.Spun = result.MaxSlip > SpinSlip;
  pad.Driver->Steering = 0.0f;
  pad.Seconds(3.0);
  result.SlipAfter = std::fabs(pad.Slip());
  result.YawAfter = std::fabs(pad.YawRate());
  return result;
}

struct Cornering {
  float MaxLateralG = 0;  // sustained over half a second
  float Roll = 0;         // degrees at the largest lateral acceleration
  float SteerAtMax = 0;
  float SlipAtMax = 0;
};

Cornering Skidpad(const std::string& car, float kmh) {
  Pad pad;
  SquarePad(pad);
  Cornering result;
  if (!pad.Place(car) || !pad.Reach(kmh)) return result;
  pad.Cruise(kmh, 1.0);
  const int steps = 8 * 50;
  for (int i = 0; i < steps; ++i) {
    pad.Driver->Steering = static_cast<float>(i) / steps;
    pad.Driver->Throttle = std::clamp((kmh - pad.SpeedKmh()) * 0.3f + 0.3f, 0.0f, 1.0f);
    pad.Frame();
    const float g = std::fabs(pad.LateralG());
    if (g > result.MaxLateralG && std::fabs(pad.Slip()) < SpinSlip) {
      result.MaxLateralG = g;
      result.Roll = std::fabs(pad.Roll());
      result.SteerAtMax = pad.Driver->Steering;
      result.SlipAtMax = std::fabs(pad.Slip());
    }
  }
  return result;
}

struct Drift {
  float Peak = 0;     // degrees, largest slip from the pull to the end of the hold
  float HeldMin = 0;  // degrees, smallest and largest slip in the last 1.5 s of the hold
  float HeldMax = 0;
  bool Spun = false;
  double EndTime = -1;    // s from letting go to under 5° of slip
  float CounterFlip = 0;  // degrees of slip the other way under full counter-steer
};

Drift HandBrakeDrift(const std::string& car, bool counterSteer) {
  Pad pad;
  SquarePad(pad);
  Drift result;
  if (!pad.Place(car) || !pad.Reach(60.0f)) return result;
  pad.Cruise(60.0f, 1.0);
  pad.Driver->Throttle = 0.0f;
  pad.Driver->Steering = 0.5f;
  pad.Driver->HandBrakeHeld = true;
  auto track = [&] {
    const float slip = std::fabs(pad.Slip());
    result.Peak = std::max(result.Peak, slip);
    if (slip > 100.0f) result.Spun = true;
  };
  for (int i = 0; i < 40; ++i) {
    pad.Frame();
    track();
  }
  pad.Driver->HandBrakeHeld = false;
  const float side = pad.Slip() >= 0.0f ? 1.0f : -1.0f;
  if (counterSteer) {
    // Full counter-steer (steering towards the travel) with some throttle.
    pad.Driver->Steering = side;
    pad.Driver->Throttle = 0.5f;
    for (int i = 0; i < 2 * 50; ++i) {
      pad.Frame();
      track();
      result.CounterFlip = std::max(result.CounterFlip, -side * pad.Slip());
    }
    return result;
  }
  // Full throttle and full counter-steer (keys and touch only go to full): the slide is held
  // through the bend.
  pad.Driver->Throttle = 1.0f;
  pad.Driver->Steering = side;
  result.HeldMin = 180.0f;
  for (int i = 0; i < 150; ++i) {
    pad.Frame();
    track();
    if (i >= 75) {
      result.HeldMin = std::min(result.HeldMin, std::fabs(pad.Slip()));
      result.HeldMax = std::max(result.HeldMax, std::fabs(pad.Slip()));
    }
  }
  pad.Driver->Throttle = 0.0f;
  pad.Driver->Steering = 0.0f;
  result.EndTime = pad.Until([&] { return std::fabs(pad.Slip()) < 5.0f; }, 5.0);
  return result;
}

// The hand brake as a player on keys pulls it: full steer at 70 km/h for 0.8 s, then full
// counter-steer (towards the travel) on half throttle for 2 s, then let go: the largest slip,
// whether the car spun, and the slip 2 s after letting go.
struct KeyDrift {
  float Peak = 0;
  bool Spun = false;
  float SlipAfter = 0;
};

KeyDrift HandBrakeOnKeys(const std::string& car) {
  Pad pad;
  SquarePad(pad);
  KeyDrift result;
  if (!pad.Place(car) || !pad.Reach(70.0f)) return result;
  pad.Cruise(70.0f, 1.0);
  pad.Driver->Throttle = 0.0f;
  pad.Driver->Steering = -1.0f;
  pad.Driver->HandBrakeHeld = true;
  auto track = [&] { result.Peak = std::max(result.Peak, std::fabs(pad.Slip())); };
  for (int i = 0; i < 40; ++i) {
    pad.Frame();
    track();
  }
  pad.Driver->HandBrakeHeld = false;
  pad.Driver->Steering = pad.Slip() >= 0.0f ? 1.0f : -1.0f;
  pad.Driver->Throttle = 0.5f;
  for (int i = 0; i < 100; ++i) {
    pad.Frame();
    track();
  }
  result.Spun = result.Peak > 100.0f;
  pad.Driver->Steering = 0.0f;
  pad.Driver->Throttle = 0.3f;
  pad.Seconds(2.0);
  result.SlipAfter = std::fabs(pad.Slip());
  return result;
}

struct Hunting {
  std::string Shifts;
  int Undone = 0;
};

// Full throttle from rest for 20 s: on grass (strips = false), or on asphalt crossed by 10 m
// grass strips every 40 m.
Hunting Hunt(const std::string& car, bool strips) {
  Pad pad;
  Hunting result;
  if (strips) {
    pad.Ground(-150.0f, -100.0f, 150.0f, 20.0f, 1.0f);
    for (float z = 20.0f; z < 1600.0f; z += 40.0f) {
      pad.Ground(-150.0f, z, 150.0f, z + 10.0f, 0.6f, 10.0f);
      pad.Ground(-150.0f, z + 10.0f, 150.0f, z + 40.0f, 1.0f, 30.0f);
    }
  } else {
    pad.Ground(-150.0f, -100.0f, 150.0f, 1900.0f, 0.6f);
  }
  if (!pad.Place(car)) return result;
  pad.Shifts.clear();
  pad.Driver->Throttle = 1.0f;
  pad.Seconds(20.0);
  result.Shifts = ShiftList(pad.Shifts);
  result.Undone = ShiftsUndone(pad.Shifts, 1.0);
  return result;
}

// The test track's ramp and jump, read from the scene file, so the figures are of the objects a
// player drives at.
sk::Json TrackObject(const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator(sk::AssetPaths::Root() + "/scenes")) {
    if (entry.path().filename().string().find("test_track") == std::string::npos) continue;
    std::ifstream file(entry.path());
    const sk::Json scene = sk::Json::parse(file, nullptr, false);
    if (scene.is_discarded()) continue;
    for (const sk::Json& object : scene["objects"])
      if (object.value("name", "") == name) return object;
  }
  return nullptr;
}

struct Obstacle {
  float Height = 0;      // m, highest the car's origin rose
  double AirTime = 0;    // s with every wheel off the ground
  float SpeedAfter = 0;  // km/h, 3 s past the obstacle's far end
  bool Upright = false;
  int WheelsLost = 0;  // wheels that the knocks killed (they come off and roll away)
  int PartsOff = 0;    // body parts (bumpers, bonnet, doors ...) the knocks loosened or tore off
  bool Found = false;
};

// Drives at the obstacle (placed so the car meets it at z = 0 … 40) at the given speed.
Obstacle DriveOver(const std::string& car, const std::string& name, float kmh) {
  Pad pad;
  LongPad(pad);
  Obstacle result;
  sk::Json object = TrackObject(name);
  if (object.is_null()) return result;
  result.Found = true;
  object["position"] = {0.0f, 0.0f, 30.0f};
  if (!sk::SceneLoader::Instantiate(object, name)) return result;
  if (!pad.Place(car, -80.0f)) return result;
  std::vector<sk::Ref<DetachableObject>> parts;
  for (DetachableObject* part : pad.Car->GetComponentsInChildren<DetachableObject>(true)) parts.emplace_back(part);
  pad.Reach(kmh);
  const float ground = pad.Position().y;
  double air = 0.0, longestAir = 0.0;
  while (pad.Position().z < 120.0f && pad.Time < 60.0) {
    pad.Cruise(kmh, Step);
    result.Height = std::max(result.Height, pad.Position().y - ground);
    air = pad.AllWheelsInAir() ? air + Step : 0.0;
    longestAir = std::max(longestAir, air);
    if (pad.Car->CurrentSpeed() < 0.5f && pad.Position().z > -20.0f) break;  // stopped dead
  }
  pad.Driver->Throttle = 0.3f;
  pad.Seconds(3.0);
  result.AirTime = longestAir;
  result.SpeedAfter = pad.Position().z > 60.0f ? pad.SpeedKmh() : 0.0f;
  result.Upright = pad.Car->GetTransform().Up().y > 0.9f;
  for (const sk::Ref<Wheel>& wheel : pad.Car->Wheels)
    if (!wheel || wheel->IsDead()) ++result.WheelsLost;
  for (const sk::Ref<DetachableObject>& part : parts)
    if (!part || part->IsLoose()) ++result.PartsOff;
  return result;
}

// A dead engine and the brake held at standstill: gear changes in 2 s.
int DeadEngineShifts(const std::string& car) {
  Pad pad;
  LongPad(pad);
  if (!pad.Place(car)) return -1;
  if (pad.Car->EngineDamageableObject) pad.Car->EngineDamageableObject->SetDamage(1e9f);
  pad.Seconds(0.5);
  pad.Shifts.clear();
  pad.Driver->Brake = 1.0f;
  pad.Seconds(2.0);
  return static_cast<int>(pad.Shifts.size());
}

// --- the table -----------------------------------------------------------------------------------

struct CarFigures {
  std::string Name;
  FullSteer Steer60, Steer100, Steer150;
  Drift Slide, Counter;
  KeyDrift Keys;
  Acceleration Plain, Boosted;
  float BoostTopBefore = 0, BoostTop = 0;
  Braking Stop;
  HandBrakeStop Hand;
  Hunting Grass, Strips;
  Obstacle Ramp, Jump;
  Cornering Grip;
  int DeadEngine = 0;
};

CarFigures Measure(const std::string& car) {
  CarFigures f;
  f.Name = std::filesystem::path(car).stem().string();
  f.Steer60 = SteerAt(car, 60.0f);
  f.Steer100 = SteerAt(car, 100.0f);
  f.Steer150 = SteerAt(car, 150.0f);
  f.Slide = HandBrakeDrift(car, false);
  f.Counter = HandBrakeDrift(car, true);
  f.Keys = HandBrakeOnKeys(car);
  f.Plain = Accelerate(car, false);
  f.Boosted = Accelerate(car, true);
  f.BoostTop = BoostAtTopSpeed(car, f.BoostTopBefore);
  f.Stop = Brake(car);
  f.Hand = HandBrakeStraight(car);
  f.Grass = Hunt(car, false);
  f.Strips = Hunt(car, true);
  f.Ramp = DriveOver(car, "Ramp15", 50.0f);
  f.Jump = DriveOver(car, "Jump", 70.0f);
  f.Grip = Skidpad(car, 100.0f);
  f.DeadEngine = DeadEngineShifts(car);
  return f;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string Lost(const Obstacle& o) {
  std::string text;
  if (o.WheelsLost > 0) text += Format(", %d WHEEL%s LOST", o.WheelsLost, o.WheelsLost > 1 ? "S" : "");
  if (o.PartsOff > 0) text += Format(", %d PART%s OFF", o.PartsOff, o.PartsOff > 1 ? "S" : "");
  return text;
}

std::string SteerCell(const FullSteer& s) {
  return Format("%s slip %.0f°, %.2f g; let go: %.1f°", s.Spun ? "SPINS" : "holds", s.MaxSlip, s.MaxLateralG,
                s.SlipAfter);
}

void PrintRow(const std::string& what, const std::vector<std::string>& cells, const std::string& target) {
  std::printf("| %s |", what.c_str());
  for (const std::string& cell : cells) std::printf(" %s |", cell.c_str());
  std::printf(" %s |\n", target.c_str());
}

void PrintTable(const std::vector<CarFigures>& cars) {
  std::printf("\n| manoeuvre |");
  for (const CarFigures& car : cars) std::printf(" %s |", car.Name.c_str());
  std::printf(" target |\n|---|");
  for (size_t i = 0; i < cars.size(); ++i) std::printf("---|");
  std::printf("---|\n");
  auto row = [&](const std::string& what, const std::function<std::string(const CarFigures&)>& cell,
                 const std::string& target) {
    std::vector<std::string> cells;
    for (const CarFigures& car : cars) cells.push_back(cell(car));
    PrintRow(what, cells, target);
  };
  row(
      "full steer + throttle, 60 km/h", [](const CarFigures& c) { return SteerCell(c.Steer60); },
      "no spin; straightens");
  row(
      "full steer + throttle, 100 km/h", [](const CarFigures& c) { return SteerCell(c.Steer100); },
      "no spin; straightens");
  row(
      "full steer + throttle, 150 km/h", [](const CarFigures& c) { return SteerCell(c.Steer150); },
      "no spin; straightens");
  row(
      "hand brake 60 km/h, half steer",
      [](const CarFigures& c) {
        return Format("peak %.0f°, held %.0f-%.0f°%s; ends in %s", c.Slide.Peak, c.Slide.HeldMin, c.Slide.HeldMax,
                      c.Slide.Spun ? " SPINS" : "",
                      c.Slide.EndTime < 0 ? "never" : Format("%.1f s", c.Slide.EndTime).c_str());
      },
      "slide 20-40°, held, ends at will");
  row(
      "  ... met with full counter-steer",
      [](const CarFigures& c) {
        return Format("%.0f° the other way%s", c.Counter.CounterFlip, c.Counter.CounterFlip > SpinSlip ? " SPINS" : "");
      },
      "no spin the other way");
  row(
      "hand brake 70 km/h on keys (full steer), caught",
      [](const CarFigures& c) {
        return Format("peak %.0f°%s; let go: %.0f°", c.Keys.Peak, c.Keys.Spun ? " SPINS" : "", c.Keys.SlipAfter);
      },
      "slides, no spin; straightens");
  row(
      "0-100 km/h",
      [](const CarFigures& c) { return Format("%.2f s (%s)", c.Plain.ZeroTo100, c.Plain.Shifts.c_str()); },
      "sports ~5 s");
  row(
      "0-100 km/h, boost held",
      [](const CarFigures& c) {
        return c.Boosted.ZeroTo100 < 0 ? std::string("-")
                                       : Format("%.2f s (%s)", c.Boosted.ZeroTo100, c.Boosted.Shifts.c_str());
      },
      "sooner than without");
  row(
      "top speed", [](const CarFigures& c) { return Format("%.0f km/h", c.Plain.TopSpeed); }, "sports ~260 km/h");
  row(
      "boost at top speed",
      [](const CarFigures& c) { return Format("%.0f -> %.0f km/h", c.BoostTopBefore, c.BoostTop); },
      "higher while it lasts");
  row(
      "braking from 100 km/h",
      [](const CarFigures& c) {
        return Format("%.1f m (%.2f g, turned %.1f°)", c.Stop.Distance, c.Stop.Deceleration / Gravity, c.Stop.Heading);
      },
      "< 40 m sports, < 45 m pickup");
  row(
      "brake held at standstill",
      [](const CarFigures& c) {
        return Format("reverse after %.2f s, reverse top %.0f km/h", c.Stop.ReversePause, c.Stop.ReverseTop);
      },
      "short pause; 30-50 km/h");
  row(
      "hand brake straight from 100 km/h",
      [](const CarFigures& c) {
        return Format("%.2f m/s², stops in %.0f m (turned %.0f°)", c.Hand.Deceleration, c.Hand.Distance,
                      c.Hand.Heading);
      },
      "4-5 m/s²");
  row(
      "full throttle on grass",
      [](const CarFigures& c) { return Format("%d undone (%s)", c.Grass.Undone, c.Grass.Shifts.c_str()); },
      "0 undone within 1 s");
  row(
      "full throttle across grass strips",
      [](const CarFigures& c) { return Format("%d undone (%s)", c.Strips.Undone, c.Strips.Shifts.c_str()); },
      "0 undone within 1 s");
  row(
      "ramp at 50 km/h",
      [](const CarFigures& c) {
        return !c.Ramp.Found ? std::string("no ramp")
                             : Format("up %.1f m, through at %.0f km/h%s%s", c.Ramp.Height, c.Ramp.SpeedAfter,
                                      c.Ramp.Upright ? "" : ", NOT upright", Lost(c.Ramp).c_str());
      },
      "solid: up 2.5 m and over");
  row(
      "jump at 70 km/h",
      [](const CarFigures& c) {
        return !c.Jump.Found
                   ? std::string("no jump")
                   : Format("up %.1f m, %.2f s in the air, on at %.0f km/h%s%s", c.Jump.Height, c.Jump.AirTime,
                            c.Jump.SpeedAfter, c.Jump.Upright ? "" : ", NOT upright", Lost(c.Jump).c_str());
      },
      "flies and lands");
  row(
      "cornering limit at 100 km/h",
      [](const CarFigures& c) {
        return Format("%.2f g, roll %.1f° (steer %.2f, slip %.0f°)", c.Grip.MaxLateralG, c.Grip.Roll, c.Grip.SteerAtMax,
                      c.Grip.SlipAtMax);
      },
      "sports 3-4° roll; pickup ~0.8 g, 5-7°");
  row(
      "braking g", [](const CarFigures& c) { return Format("%.2f g", c.Stop.Deceleration / Gravity); },
      "pickup below sports");
  row(
      "dead engine, brake held, 2 s", [](const CarFigures& c) { return Format("%d gear changes", c.DeadEngine); },
      "changes held apart, not one a step");
}

}  // namespace

// Whether a template's root is a car (a CarController; bikes and trailers are left out).
bool IsCar(const std::filesystem::path& path) {
  std::ifstream file(path);
  const sk::Json description = sk::Json::parse(file, nullptr, false);
  if (description.is_discarded() || !description.contains("components")) return false;
  for (const sk::Json& component : description["components"])
    if (component.value("type", "") == "CarController") return true;
  return false;
}

// One manoeuvre traced step by step, for tuning: "steer100", "drift", "counter", "accel",
// "boost", "brake", "hand", "grass", "strips", "ramp", "jump", "grip".
void TraceManoeuvre(const std::string& name, const std::string& car) {
  Pad::Trace = true;
  if (name == "steer60") SteerAt(car, 60.0f);
  if (name == "steer100") SteerAt(car, 100.0f);
  if (name == "steer150") SteerAt(car, 150.0f);
  if (name == "drift") HandBrakeDrift(car, false);
  if (name == "counter") HandBrakeDrift(car, true);
  if (name == "keys") HandBrakeOnKeys(car);
  if (name == "accel") Accelerate(car, false);
  if (name == "boost") Accelerate(car, true);
  if (name == "brake") Brake(car);
  if (name == "hand") HandBrakeStraight(car);
  if (name == "grass") Hunt(car, false);
  if (name == "strips") Hunt(car, true);
  if (name == "ramp") DriveOver(car, "Ramp15", 50.0f);
  if (name == "jump") DriveOver(car, "Jump", 70.0f);
  if (name == "grip") Skidpad(car, 100.0f);
  Pad::Trace = false;
}

int main(int argc, char** argv) {
  std::vector<std::string> cars;
  std::string trace;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--trace" && i + 1 < argc)
      trace = argv[++i];
    else
      cars.push_back(argument);
  }
  if (!trace.empty()) {
    TraceManoeuvre(trace, cars.empty() ? "templates/cars/SportsCar.json" : cars.front());
    return 0;
  }
  if (cars.empty()) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(sk::AssetPaths::Root() + "/templates/cars"))
      if (entry.path().extension() == ".json" && IsCar(entry.path()))
        found.push_back("templates/cars/" + entry.path().filename().string());
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      // The sports car first: it is the car most players start with.
      const bool aSports = a.find("Sports") != std::string::npos, bSports = b.find("Sports") != std::string::npos;
      return aSports != bSports ? aSports : a < b;
    });
    cars = found;
  }
  std::vector<CarFigures> figures;
  for (const std::string& car : cars) {
    std::fprintf(stderr, "measuring %s...\n", car.c_str());
    figures.push_back(Measure(car));
  }
  PrintTable(figures);
  return 0;
}
