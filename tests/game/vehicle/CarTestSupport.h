#pragma once
// Cars on a flat road for the car tests: an engine with a physics world, a triangle-mesh
// ground, the two car templates of tests/fixtures/vehicle (a rear-driven sports car and a
// four-wheel-drive pickup), and a scripted driver.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VecMath.h"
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

namespace cartest {

// The six driver inputs, set by the test.
class ScriptedDriver : public sk::Component, public ICarControl {
 public:
  float Throttle = 0.0f;
  float Brake = 0.0f;
  float Steering = 0.0f;
  float PitchInput = 0.0f;
  bool HandBrakeHeld = false;
  bool BoostHeld = false;

  float Acceleration() const override { return Throttle; }
  float BrakeReverse() const override { return Brake; }
  float Horizontal() const override { return Steering; }
  float Pitch() const override { return PitchInput; }
  bool HandBrake() const override { return HandBrakeHeld; }
  bool Boost() const override { return BoostHeld; }
};

inline std::string FixturePath(const std::string& name) {
  return std::string(SKIDLINE_TEST_DIR) + "/fixtures/vehicle/" + name;
}

inline sk::Json ReadFixture(const std::string& name) {
  std::ifstream file(FixturePath(name));
  EXPECT_TRUE(file.good()) << name;
  return sk::Json::parse(file);
}

// The fixtures are written as templates, with references relative to the car's root. Built
// straight from the description (not through a template instance) the loader finds objects
// from the description's root by name, so the root's name goes in front of every reference.
inline void RootReferences(sk::Json& value, const std::string& root) {
  if (value.is_object()) {
    if (auto ref = value.find("ref"); ref != value.end() && ref->is_string()) {
      const std::string path = ref->get<std::string>();
      if (path.empty() || path[0] != '/') *ref = path == "." ? root : root + "/" + path;
    }
    for (auto& member : value) RootReferences(member, root);
  } else if (value.is_array()) {
    for (auto& item : value) RootReferences(item, root);
  }
}

class CarScene {
 public:
  static constexpr double Step = 0.02;

  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::GameObject* Ground = nullptr;

  // A flat road of triangles, top at y = 0: `length` m along z (centred on z = 0), `width` m
  // across, in square cells of `cell` m.
  explicit CarScene(float length = 400.0f, float width = 200.0f, float cell = 20.0f) {
    Ground = sk::GameObject::Create("Road");
    const int nx = std::max(1, static_cast<int>(width / cell));
    const int nz = std::max(1, static_cast<int>(length / cell));
    std::vector<sk::Vec3> vertices;
    std::vector<uint32_t> indices;
    for (int z = 0; z <= nz; ++z)
      for (int x = 0; x <= nx; ++x)
        vertices.emplace_back(-0.5f * width + width * x / nx, 0.0f, -0.5f * length + length * z / nz);
    for (int z = 0; z < nz; ++z)
      for (int x = 0; x < nx; ++x) {
        const uint32_t a = static_cast<uint32_t>(z * (nx + 1) + x), b = a + 1;
        const uint32_t c = a + static_cast<uint32_t>(nx + 1), d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    Ground->AddComponent<sk::MeshCollider>()->SetMesh(std::move(vertices), std::move(indices));
  }

  // Makes the road a surface of the given grip (0 is ice without any friction).
  void SetRoadStiffness(float stiffness) {
    auto surface = std::make_shared<GroundConfig>();
    surface->Caption = "Test surface";
    surface->WheelStiffness = stiffness;
    Ground->AddComponent<ObjectGroundEntity>()->GroundConfig = sk::AssetRef<GroundConfig>(surface);
  }

  // A car built from a fixture template, standing at position with the given heading, driven by
  // a scripted driver. `edit` may change the description before the car is built.
  template <typename Edit>
  CarController* Car(const std::string& fixture, const sk::Vec3& position, float heading, Edit edit) {
    sk::Json description = ReadFixture(fixture);
    description["position"] = {position.x, position.y, position.z};
    description["rotation"] = {0.0f, heading, 0.0f};
    edit(description);
    RootReferences(description, description["name"].get<std::string>());
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, fixture);
    EXPECT_NE(object, nullptr) << fixture;
    if (!object) return nullptr;
    auto* car = object->GetComponent<CarController>();
    Driver = object->AddComponent<ScriptedDriver>();
    car->SetCarControl(Driver);
    return car;
  }
  CarController* Car(const std::string& fixture, const sk::Vec3& position = sk::Vec3(0.0f, 0.1f, 0.0f),
                     float heading = 0.0f) {
    return Car(fixture, position, heading, [](sk::Json&) {});
  }

  // A car instanced from a template of the game's assets ("templates/cars/SportsCar.json").
  CarController* Template(const std::string& path, const sk::Vec3& position) {
    sk::Json description = {{"template", path}, {"position", {position.x, position.y, position.z}}};
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, path);
    EXPECT_NE(object, nullptr) << path;
    if (!object) return nullptr;
    auto* car = object->GetComponent<CarController>();
    Driver = object->AddComponent<ScriptedDriver>();
    car->SetCarControl(Driver);
    return car;
  }

  // The driver of the last car built.
  ScriptedDriver* Driver = nullptr;

  // Runs n physics steps, one frame each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Step);
  }
  void Seconds(double seconds) { Steps(static_cast<int>(seconds / Step + 0.5)); }
  // Runs until the condition holds or the time is up; returns the seconds it took (or -1).
  template <typename Condition>
  double Until(Condition condition, double maxSeconds) {
    const int steps = static_cast<int>(maxSeconds / Step + 0.5);
    for (int i = 1; i <= steps; ++i) {
      engine.Frame(Step);
      if (condition()) return i * Step;
    }
    return -1.0;
  }
};

// The component of a car's JSON description with the given type.
inline sk::Json& ComponentOf(sk::Json& description, const std::string& type) {
  for (sk::Json& component : description["components"])
    if (component["type"] == type) return component;
  ADD_FAILURE() << "no " << type;
  static sk::Json none;
  return none;
}

inline sk::Json& CarFields(sk::Json& description) { return ComponentOf(description, "CarController"); }

// A direct child of a description by name.
inline sk::Json& ChildNamed(sk::Json& description, const std::string& name) {
  for (sk::Json& child : description["children"])
    if (child["name"] == name) return child;
  ADD_FAILURE() << "no child " << name;
  static sk::Json none;
  return none;
}

inline const char* const WheelNames[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};

inline sk::PhysicsWheel& PhysicsWheelOf(const Wheel& wheel) {
  return *wheel.GetGameObject().GetComponent<sk::PhysicsWheel>();
}

// Yaw of a car: its heading about the world up axis, degrees in (−180, 180], positive to the right.
inline float Heading(const CarController& car) {
  const sk::Vec3 forward = car.GetTransform().Forward();
  return glm::degrees(std::atan2(forward.x, forward.z));
}

}  // namespace cartest
