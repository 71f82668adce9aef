#pragma once
// Small scenes for the physics tests: an engine with a physics world, boxes, and a component
// that records the collision and trigger calls it receives.
#include <string>
#include <vector>

#include "engine/core/VecMath.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk::test {

// Writes down every collision and trigger call, in order.
class ContactLog : public Component {
 public:
  struct Entry {
    std::string What;   // "enter", "stay", "exit", "trigger-enter", "trigger-exit"
    std::string Other;  // name of the other collider's object
    Collision Data;
  };
  std::vector<Entry> Entries;

  void OnCollisionEnter(const Collision& c) override { Add("enter", c); }
  void OnCollisionStay(const Collision& c) override { Add("stay", c); }
  void OnCollisionExit(const Collision& c) override { Add("exit", c); }
  void OnTriggerEnter(Collider& other) override { Entries.push_back({"trigger-enter", other.Name(), {}}); }
  void OnTriggerExit(Collider& other) override { Entries.push_back({"trigger-exit", other.Name(), {}}); }

  int Count(const std::string& what) const {
    int n = 0;
    for (const Entry& e : Entries) n += e.What == what;
    return n;
  }
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const Entry& e : Entries)
      if (kinds.empty() || kinds.back() != e.What) kinds.push_back(e.What);
    return kinds;
  }

 private:
  void Add(const char* what, const Collision& c) {
    Entries.push_back({what, c.OtherCollider ? c.OtherCollider->Name() : std::string("?"), c});
  }
};

class PhysicsScene {
 public:
  static constexpr double Step = 0.02;  // the engine's default physics step

  Engine engine;
  PhysicsWorld& world = engine.AddModule<PhysicsWorld>();

  // Runs n physics steps (one per frame of exactly one step).
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Step);
  }
  void Seconds(double seconds) { Steps(static_cast<int>(seconds / Step + 0.5)); }

  // A box collider on a new object; with a mass > 0 it gets a Rigidbody too.
  GameObject* Box(const std::string& name, const Vec3& position, const Vec3& size, float mass = 0.0f,
                  Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->GetTransform().SetPosition(position);
    o->AddComponent<BoxCollider>()->SetSize(size);
    if (mass > 0.0f) o->AddComponent<Rigidbody>()->SetMass(mass);
    return o;
  }
  GameObject* Sphere(const std::string& name, const Vec3& position, float radius, float mass = 0.0f) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform().SetPosition(position);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    if (mass > 0.0f) o->AddComponent<Rigidbody>()->SetMass(mass);
    return o;
  }
  // A wide static floor whose top is at y = top.
  GameObject* Floor(float top = 0.0f, float size = 200.0f) {
    return Box("Floor", Vec3(0.0f, top - 0.5f, 0.0f), Vec3(size, 1.0f, size));
  }
};

}  // namespace sk::test
