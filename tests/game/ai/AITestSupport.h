#pragma once
// The AI drivers' test world: an engine with a physics world, an optional flat ground, AI
// paths built from waypoint lists, the race car of RaceCar.json beside this file (every part of
// it on layer 8, the obstacle layer the drivers' rays see) and static or moving boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/BaseAIConfigAsset.h"
#include "ai/RaceAIConfigAsset.h"
#include "engine/core/MathUtil.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicle/CarController.h"

namespace aitest {

constexpr int ObstacleLayer = 8;

struct WaypointSpec {
  sk::Vec3 Position;
  float Left = 2.0f;
  float Right = 2.0f;
  float Limit = 20.0f;
};

// Waypoints every `spacing` metres on a straight line from `from` to `to`, all alike. On a line
// of evenly spaced waypoints the route runs exactly along the line.
inline std::vector<WaypointSpec> Line(sk::Vec3 from, sk::Vec3 to, float spacing, WaypointSpec like = {}) {
  std::vector<WaypointSpec> points;
  const int count = std::max(1, static_cast<int>(std::lround(sk::VecMath::Distance(from, to) / spacing)));
  for (int i = 0; i <= count; ++i) {
    like.Position = from + (to - from) * (static_cast<float>(i) / count);
    points.push_back(like);
  }
  return points;
}

// Turns references relative to the description's root into paths that start at the root, as the
// loader reads a description built on its own (not through a template).
inline void RootReferences(sk::Json& value, const std::string& root) {
  if (value.is_object()) {
    if (auto ref = value.find("ref"); ref != value.end() && ref->is_string())
      *ref = root + "/" + ref->get<std::string>();
    for (auto& member : value) RootReferences(member, root);
  } else if (value.is_array()) {
    for (auto& item : value) RootReferences(item, root);
  }
}

class AIScene {
 public:
  static constexpr double Step = 0.02;  // the engine's physics step

  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  // Settings for the drivers: racing ones with the defaults.
  std::shared_ptr<RaceAIConfigAsset> Config = std::make_shared<RaceAIConfigAsset>();

  // With ground: a flat static box, top at y = 0. Without: nothing under the cars, and no
  // gravity either, so a car keeps the velocity it is given.
  explicit AIScene(bool withGround = true, float groundSize = 1200.0f) {
    if (withGround) {
      Box("Ground", sk::Vec3(0.0f, -0.5f, 0.0f), sk::Vec3(groundSize, 1.0f, groundSize), 0);
    } else {
      world.SetGravity(sk::Vec3(0.0f));
    }
  }

  AIPath* Path(const std::vector<WaypointSpec>& waypoints, bool looped, const std::string& name = "Path") {
    sk::GameObject* object = sk::GameObject::Create(name);
    object->SetActive(false);
    auto* path = object->AddComponent<AIPath>();
    path->LoopedPath = looped;
    int index = 0;
    for (const WaypointSpec& entry : waypoints) {
      sk::GameObject* point = sk::GameObject::Create("Waypoint_" + std::to_string(index++), &object->GetTransform());
      point->GetTransform().SetPosition(entry.Position);
      path->Waypoints.emplace_back(&point->GetTransform(), entry.Left, entry.Right, entry.Limit);
    }
    object->SetActive(true);
    return path;
  }

  // The race car, its root at position (wheels on the ground at y = 0), heading degrees about up.
  CarController* Car(const sk::Vec3& position, float heading = 0.0f, const std::string& name = "RaceCar") {
    std::ifstream file(std::string(SKIDLINE_TEST_DIR) + "/game/ai/RaceCar.json");
    EXPECT_TRUE(file.good());
    sk::Json description = sk::Json::parse(file);
    description["name"] = name;
    description["position"] = {position.x, position.y, position.z};
    description["rotation"] = {0.0f, heading, 0.0f};
    RootReferences(description, name);
    sk::GameObject* object = sk::SceneLoader::Instantiate(description, "RaceCar.json");
    EXPECT_NE(object, nullptr);
    return object ? object->GetComponent<CarController>() : nullptr;
  }

  // Puts a driver of type T on the car, following path (may be null) with settings (may be
  // null); it starts with the next frame.
  template <typename T>
  T* Driver(CarController* car, AIPath* path, std::shared_ptr<BaseAIConfigAsset> settings) {
    T* driver = car->GetGameObject().AddComponent<T>();
    if constexpr (requires { driver->AIPath; }) driver->AIPath = path;
    if (settings) driver->AIConfigAsset = sk::AssetRef<BaseAIConfigAsset>(settings);
    return driver;
  }

  // A box of the given size centred at center; static unless it gets a velocity, in which case
  // it is a body that keeps it (no gravity needed: a scene without ground has none).
  sk::GameObject* Box(const std::string& name, const sk::Vec3& center, const sk::Vec3& size, int layer = ObstacleLayer,
                      const sk::Vec3* velocity = nullptr) {
    sk::GameObject* object = sk::GameObject::Create(name);
    object->SetLayer(layer);
    object->GetTransform().SetPosition(center);
    object->AddComponent<sk::BoxCollider>()->SetSize(size);
    if (velocity) {
      auto* body = object->AddComponent<sk::Rigidbody>();
      body->SetMass(1000.0f);
      body->SetUseGravity(false);
      body->SetVelocity(*velocity);
    }
    return object;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Step);
  }
  void Seconds(double seconds) { Steps(static_cast<int>(std::lround(seconds / Step))); }
  // Runs until the condition holds or the time is up; the game time it took, or -1.
  template <typename Condition>
  double Until(Condition condition, double maxSeconds) {
    const int steps = static_cast<int>(std::lround(maxSeconds / Step));
    for (int i = 1; i <= steps; ++i) {
      engine.Frame(Step);
      if (condition()) return i * Step;
    }
    return -1.0;
  }
};

}  // namespace aitest
