#pragma once
// A small car made from a template in an assets folder of the test's own: a 1,200 kg box body
// ("Buggy") on four physics wheels ("Wheel_FL" ...), on a flat floor. The inspector edits it and
// writes back into this template, never into the game's own files.
#include <string>

#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateRef.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "support/TempAssets.h"

namespace sk::test {

// Four wheels whose spring is relaxed 30 % into its 0.3 m of travel. At rest each carries
// 1200 × 9.81 / 4 = 2943 N, which compresses a 40,000 N/m spring a further 0.074 m.
inline std::string BuggyWheel(const std::string& name, float x, float z) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", -0.3, " + std::to_string(z) +
         R"(],
      "components": [{"type": "PhysicsWheel", "Radius": 0.35, "SuspensionDistance": 0.3,
                      "SuspensionSpring": {"Spring": 40000, "Damper": 6000, "TargetPosition": 0.3}}]})";
}

inline std::string BuggyTemplate() {
  return R"({
  "name": "Buggy",
  "layer": 8,
  "components": [
    {"type": "Rigidbody", "Mass": 1200, "Drag": 0.01},
    {"type": "BoxCollider", "Size": [1.8, 0.6, 4]}
  ],
  "children": [
    )" + BuggyWheel("Wheel_FL", -0.8f, 1.4f) +
         ",\n    " + BuggyWheel("Wheel_FR", 0.8f, 1.4f) + ",\n    " + BuggyWheel("Wheel_RL", -0.8f, -1.4f) + ",\n    " +
         BuggyWheel("Wheel_RR", 0.8f, -1.4f) + R"(
  ]
}
)";
}

class BuggyScene {
 public:
  static constexpr double Step = 0.02;
  static constexpr const char* TemplatePath = "templates/Buggy.json";

  sktest::TempAssets assets;
  Engine engine;
  PhysicsWorld& world = engine.AddModule<PhysicsWorld>();

  BuggyScene() {
    assets.Write(TemplatePath, BuggyTemplate());
    SceneLoader::ForgetTemplates();
    GameObject* floor = GameObject::Create("Floor");
    floor->GetTransform().SetPosition(Vec3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<BoxCollider>()->SetSize(Vec3(200.0f, 1.0f, 200.0f));
  }
  ~BuggyScene() { SceneLoader::ForgetTemplates(); }

  // A new instance of the template, its body 1 m above the floor.
  GameObject* Buggy(const Vec3& position = Vec3(0.0f, 1.0f, 0.0f)) {
    GameObject* root = TemplateRef<GameObject>(TemplatePath).Instantiate();
    if (root) root->GetTransform().SetPosition(position);
    return root;
  }

  void Seconds(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / Step + 0.5); i < n; ++i) engine.Frame(Step);
  }
};

}  // namespace sk::test
