#pragma once
// A tow car and a trailer on a flat floor for the trailer and car-light tests: the car is a
// rear-driven CarController with a hitch at its rear bumper and brake, reverse and turn lights;
// the trailer is a one-axle TrailerController with a hitch trigger on its drawbar, a parking
// stand and lights of its own. Both are read from descriptions as a scene file would give them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "damage/CarLighting.h"
#include "damage/LightObject.h"
#include "engine/core/VecMath.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicle/CarController.h"
#include "vehicle/ICarControl.h"
#include "vehicle/TrailerController.h"
#include "vehicle/Wheel.h"

namespace towing {

// The six driver inputs, set by the test.
class TowDriver : public sk::Component, public ICarControl {
 public:
  float Throttle = 0.0f;
  float Brake = 0.0f;
  float Steering = 0.0f;
  bool HandBrakeHeld = false;

  float Acceleration() const override { return Throttle; }
  float BrakeReverse() const override { return Brake; }
  float Horizontal() const override { return Steering; }
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override { return HandBrakeHeld; }
  bool Boost() const override { return false; }
};

// The layer of the trailers' hitch triggers.
constexpr int ConnectorLayer = 9;

// A light of a description: a renderer with paint in slot 0 and glass in slot 1, lit material
// and light source.
inline sk::Json LightJson(const std::string& name, const std::string& type, const std::string& root,
                          const sk::Vec3& position) {
  return sk::Json{{"name", name},
                  {"position", {position.x, position.y, position.z}},
                  {"components",
                   {{{"type", "MeshRenderer"}, {"Materials", {{{"Name", "Paint"}}, {{"Name", "Glass"}}}}},
                    {{"type", "LightObject"},
                     {"CarLightType", type},
                     {"GlassMaterialIndex", 1},
                     {"OnLightMaterial", {{"Name", "Lit"}}},
                     {"BrokenGlassMaterial", {{"Name", "Broken"}}},
                     {"LightGO", {{"ref", root + "/" + name + "/Glow"}, {"component", "Light"}}}}}},
                  {"children", {{{"name", "Glow"}, {"components", {{{"type", "Light"}}}}}}}};
}

inline sk::Json WheelJson(const std::string& name, const sk::Vec3& position, float radius, float spring,
                          const sk::Json& wheel) {
  sk::Json wheelComponent = wheel;
  wheelComponent["type"] = "Wheel";
  return sk::Json{{"name", name},
                  {"position", {position.x, position.y, position.z}},
                  {"components",
                   {{{"type", "PhysicsWheel"},
                     {"Mass", 20},
                     {"Radius", radius},
                     {"SuspensionDistance", 0.25},
                     {"SuspensionSpring", {{"Spring", spring}, {"Damper", spring * 0.08}, {"TargetPosition", 0.4}}}},
                    wheelComponent}}};
}

// The tow car: 1,300 kg, 4.4 m long, hitch 0.45 m above the ground 2.45 m behind its centre.
inline sk::Json CarJson(const std::string& name) {
  sk::Json car = {
      {"name", name},
      {"components",
       {{{"type", "Rigidbody"}, {"Mass", 1300}, {"Drag", 0.01}},
        {{"type", "CarController"},
         {"Wheels",
          {{{"ref", name + "/Wheel_FL"}, {"component", "Wheel"}},
           {{"ref", name + "/Wheel_FR"}, {"component", "Wheel"}},
           {{"ref", name + "/Wheel_RL"}, {"component", "Wheel"}},
           {{"ref", name + "/Wheel_RR"}, {"component", "Wheel"}}}},
         {"COM", {{"ref", name + "/COM"}}},
         {"TrailerConnectorMask", 1 << ConnectorLayer},
         {"TrailerConnectorPosition", {{"ref", name + "/Hitch"}}},
         {"Engine", {{"MaxMotorTorque", 260}}}},
        {{"type", "CarLighting"}}}},
      {"children",
       {{{"name", "COM"}, {"position", {0, 0.35, 0.1}}},
        {{"name", "Body"},
         {"components", {{{"type", "BoxCollider"}, {"Center", {0, 0.7, 0}}, {"Size", {1.8, 0.7, 4.4}}}}}},
        {{"name", "Hitch"}, {"position", {0, 0.45, -2.45}}},
        WheelJson("Wheel_FL", {-0.8f, 0.45f, 1.35f}, 0.33f, 45000.0f, {{"SteerPercent", 1}, {"MaxBrakeTorque", 1500}}),
        WheelJson("Wheel_FR", {0.8f, 0.45f, 1.35f}, 0.33f, 45000.0f, {{"SteerPercent", 1}, {"MaxBrakeTorque", 1500}}),
        WheelJson("Wheel_RL", {-0.8f, 0.45f, -1.35f}, 0.33f, 45000.0f,
                  {{"DriveWheel", true}, {"MaxBrakeTorque", 900}, {"HandBrakeWheel", true}}),
        WheelJson("Wheel_RR", {0.8f, 0.45f, -1.35f}, 0.33f, 45000.0f,
                  {{"DriveWheel", true}, {"MaxBrakeTorque", 900}, {"HandBrakeWheel", true}}),
        LightJson("HeadL", "Main", name, {-0.6f, 0.7f, 2.2f}),
        LightJson("HeadR", "Main", name, {0.6f, 0.7f, 2.2f}),
        LightJson("BrakeL", "Brake", name, {-0.6f, 0.8f, -2.2f}),
        LightJson("BrakeR", "Brake", name, {0.6f, 0.8f, -2.2f}),
        LightJson("TurnL", "TurnLeft", name, {-0.8f, 0.8f, -2.2f}),
        LightJson("TurnR", "TurnRight", name, {0.8f, 0.8f, -2.2f}),
        LightJson("Reverse", "Reverse", name, {0.0f, 0.8f, -2.2f})}}};
  return car;
}

// The trailer: 350 kg on one axle under its middle, its hitch 2.2 m ahead of its centre at the
// car's hitch height, the stand 1.8 m ahead, down (touching the floor) while free and 0.3 m up
// while hitched.
inline sk::Json TrailerJson(const std::string& name) {
  return sk::Json{
      {"name", name},
      {"components",
       {{{"type", "Rigidbody"}, {"Mass", 350}, {"Drag", 0.01}},
        {{"type", "TrailerController"},
         {"Wheels",
          {{{"ref", name + "/Wheel_L"}, {"component", "Wheel"}}, {{"ref", name + "/Wheel_R"}, {"component", "Wheel"}}}},
         {"COM", {{"ref", name + "/COM"}}},
         {"TrailerConnectorPosition", {{"ref", name + "/Hitch"}}},
         {"TrailerSupportObject", {{"ref", name + "/Stand"}}},
         {"ConnectedSupportPosition", {0, 0.55, 1.8}},
         {"DisconnectedSupportPosition", {0, 0.25, 1.8}}},
        {{"type", "CarLighting"}}}},
      {"children",
       {{{"name", "COM"}, {"position", {0, 0.45, 0.25}}},
        {{"name", "Body"},
         {"components", {{{"type", "BoxCollider"}, {"Center", {0, 0.8, 0}}, {"Size", {1.6, 0.5, 2.6}}}}}},
        {{"name", "Hitch"},
         {"layer", ConnectorLayer},
         {"position", {0, 0.45, 2.2}},
         {"components", {{{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {1.0, 1.0, 1.0}}}}}},
        {{"name", "Stand"},
         {"position", {0, 0.25, 1.8}},
         {"components", {{{"type", "BoxCollider"}, {"Size", {0.1, 0.5, 0.1}}}}}},
        WheelJson("Wheel_L", {-0.75f, 0.45f, 0.0f}, 0.3f, 25000.0f, {{"MaxBrakeTorque", 500}}),
        WheelJson("Wheel_R", {0.75f, 0.45f, 0.0f}, 0.3f, 25000.0f, {{"MaxBrakeTorque", 500}}),
        LightJson("TrailerBrakeL", "Brake", name, {-0.7f, 0.8f, -1.3f}),
        LightJson("TrailerBrakeR", "Brake", name, {0.7f, 0.8f, -1.3f}),
        LightJson("TrailerTurnL", "TurnLeft", name, {-0.75f, 0.8f, -1.3f}),
        LightJson("TrailerTurnR", "TurnRight", name, {0.75f, 0.8f, -1.3f}),
        LightJson("TrailerReverse", "Reverse", name, {0.0f, 0.8f, -1.3f})}}};
}

// Heading of an object about the world up axis, degrees in (−180, 180], positive to the right.
inline float Heading(const sk::Transform& transform) {
  const sk::Vec3 forward = transform.Forward();
  return glm::degrees(std::atan2(forward.x, forward.z));
}

// The difference between two headings, in (−180, 180].
inline float HeadingDifference(float a, float b) {
  float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
  return d <= -180.0f ? d + 360.0f : d;
}

class TowingScene {
 public:
  static constexpr double Step = 0.02;

  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();

  TowingScene() {
    sk::GameObject* floor = sk::GameObject::Create("Floor");
    floor->GetTransform().SetPosition(sk::Vec3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(600.0f, 1.0f, 600.0f));
  }

  // The car, centred at `position` (on the floor) facing +z, with a driver. `edit` may change
  // the description first.
  template <typename Edit>
  CarController* Car(const sk::Vec3& position, Edit edit) {
    sk::Json description = CarJson("Car");
    description["position"] = {position.x, position.y, position.z};
    edit(description);
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, "tow car");
    EXPECT_NE(object, nullptr);
    if (!object) return nullptr;
    Driver = object->AddComponent<TowDriver>();
    auto* car = object->GetComponent<CarController>();
    car->SetCarControl(Driver);
    return car;
  }
  CarController* Car(const sk::Vec3& position = sk::Vec3(0.0f)) {
    return Car(position, [](sk::Json&) {});
  }

  // The trailer, centred at `position` facing +z.
  template <typename Edit>
  TrailerController* Trailer(const sk::Vec3& position, Edit edit) {
    sk::Json description = TrailerJson("Trailer");
    description["position"] = {position.x, position.y, position.z};
    edit(description);
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, "trailer");
    EXPECT_NE(object, nullptr);
    return object ? object->GetComponent<TrailerController>() : nullptr;
  }
  TrailerController* Trailer(const sk::Vec3& position) {
    return Trailer(position, [](sk::Json&) {});
  }
  // A trailer standing behind the car with its hitch `gap` m behind the car's.
  TrailerController* TrailerBehind(const CarController& car, float gap = 0.0f) {
    const sk::Vec3 carHitch = car.TrailerConnectorPosition->Position();
    return Trailer(sk::Vec3(carHitch.x, 0.0f, carHitch.z - 2.2f - gap));
  }

  TowDriver* Driver = nullptr;

  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Step);
  }
  void Seconds(double seconds) { Steps(static_cast<int>(seconds / Step + 0.5)); }
};

inline float Gap(const CarController& car, const TrailerController& trailer) {
  return glm::distance(car.TrailerConnectorPosition->Position(), trailer.TrailerConnectorPosition->Position());
}

}  // namespace towing
