// What crashes cost the game: one accepted impact on a full sports car (denting every mesh
// of the car near it and the part updates: health, wheels pushed in, panels loosened, then the
// write-back of the dented meshes with normals and bounds), the rebuild of a mesh collider from
// a dented shell, and a pile-up of eight cars driven into each other, frame by frame. Prints
// microseconds per impact and per collider rebuild, and the worst frame of the pile-up.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "damage/VehicleDamageController.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
  double Median = 0, Worst = 0, Mean = 0;
};

Figures Summarise(std::vector<double> samples) {
  Figures f;
  if (samples.empty()) return f;
  std::sort(samples.begin(), samples.end());
  f.Median = samples[samples.size() / 2];
  f.Worst = samples.back();
  for (double s : samples) f.Mean += s;
  f.Mean /= static_cast<double>(samples.size());
  return f;
}

sk::GameObject* Floor() {
  sk::GameObject* floor = sk::GameObject::Create("Floor");
  floor->GetTransform().SetPosition(sk::Vec3(0, -0.5f, 0));
  floor->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(400, 1, 400));
  sk::SceneLoader::Instantiate(sk::Json{{"template", "templates/GroundDetection.json"}}, "ground detection");
  return floor;
}

sk::GameObject* Car(const char* name, sk::Vec3 position, float yaw) {
  return sk::SceneLoader::Instantiate(sk::Json{{"template", "templates/cars/SportsCar.json"},
                                               {"name", name},
                                               {"position", {position.x, position.y, position.z}},
                                               {"rotation", {0.0, yaw, 0.0}}},
                                      name);
}

// One head-on impact at 60 km/h on the nose of each of a row of fresh cars: the four contacts
// of a collision report (the cars' MaxContactPoints), then the write-back.
void ImpactCost() {
  sk::Engine engine;
  engine.AddModule<sk::PhysicsWorld>();
  Floor();
  std::vector<VehicleDamageController*> cars;
  for (int i = 0; i < 24; ++i)
    cars.push_back(Car("Car", sk::Vec3(6.0f * i, 0.05f, 0), 0.0f)->GetComponent<VehicleDamageController>());
  engine.RunFor(1.0);
  size_t vertices = 0;
  for (const DamageMeshData& entry : cars.front()->DamageableMeshes) vertices += entry.Verts.size();

  std::vector<double> impacts, contacts;
  for (VehicleDamageController* car : cars) {
    const sk::Transform& t = car->GetTransform();
    const sk::Vec3 back = -t.Forward() * 16.7f;
    const auto start = Clock::now();
    for (float x : {-0.7f, -0.25f, 0.25f, 0.7f}) {
      const auto contactStart = Clock::now();
      car->SetDamage(DamageData{t.TransformPoint(sk::Vec3(x, 0.55f, 2.15f)), back, -t.Forward(), 1.0f});
      contacts.push_back(Micros(Clock::now() - contactStart));
    }
    car->FinalizeDamage();
    impacts.push_back(Micros(Clock::now() - start));
  }
  const Figures impact = Summarise(impacts), contact = Summarise(contacts);
  std::printf("impact on a sports car (%zu deformable vertices in %zu meshes), 60 km/h head-on:\n", vertices,
              cars.front()->DamageableMeshes.size());
  std::printf("  one contact (SetDamage)               median %8.1f us   worst %8.1f us\n", contact.Median,
              contact.Worst);
  std::printf("  one accepted collision (4 contacts +\n");
  std::printf("    write-back of the dented meshes)     median %8.1f us   worst %8.1f us\n", impact.Median,
              impact.Worst);
}

// A convex mesh collider on a moving body rebuilt from the dented shell (5,000 vertices, thinned
// to a hull of a few dozen points), against the same physics step without the rebuild.
void ColliderCost() {
  sk::Engine engine;
  engine.AddModule<sk::PhysicsWorld>();
  Floor();
  sk::GameObject* car = Car("Car", sk::Vec3(0, 0.05f, 0), 0.0f);
  sk::GameObject* hullObject = sk::GameObject::Create("CrashHull", &car->GetTransform());
  auto* hull = hullObject->AddComponent<sk::MeshCollider>();
  const sk::Mesh* shell =
      car->GetTransform().Find("Body/Model/Shell")->GetGameObject().GetComponent<sk::MeshFilter>()->SharedMesh();
  hull->SetConvex(true);
  hull->SetMesh(shell->Vertices(), shell->Triangles());
  engine.RunFor(1.0);
  std::vector<double> plain, rebuilt;
  for (int i = 0; i < 60; ++i) {
    auto start = Clock::now();
    engine.Frame(0.02);
    plain.push_back(Micros(Clock::now() - start));
    std::vector<sk::Vec3> dented = shell->Vertices();
    for (sk::Vec3& v : dented) v.z -= 0.001f * static_cast<float>(i) * std::max(0.0f, v.z - 1.5f);
    start = Clock::now();
    hull->SetMesh(std::move(dented), shell->Triangles());
    engine.Frame(0.02);
    rebuilt.push_back(Micros(Clock::now() - start));
  }
  const Figures a = Summarise(plain), b = Summarise(rebuilt);
  std::printf("mesh collider update (a %zu-vertex shell as a convex hull on the car's body):\n", shell->VertexCount());
  std::printf("  frame without a rebuild               median %8.1f us\n", a.Median);
  std::printf("  frame with the rebuild                median %8.1f us   worst %8.1f us\n", b.Median, b.Worst);
  std::printf("  the rebuild itself                    median %8.1f us\n", b.Median - a.Median);
}

// Eight cars on a circle of 14 m, all sent at its centre at 50 km/h: every frame of the first
// four seconds (game code, physics and damage; nothing drawn), the worst of them.
void PileUp() {
  sk::Engine engine;
  engine.AddModule<sk::PhysicsWorld>();
  Floor();
  std::vector<sk::GameObject*> cars;
  for (int i = 0; i < 8; ++i) {
    const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / 8.0f;
    const sk::Vec3 at(14.0f * std::sin(angle), 0.05f, 14.0f * std::cos(angle));
    cars.push_back(Car("Car", at, glm::degrees(angle) + 180.0f));
  }
  int impacts = 0;
  for (sk::GameObject* car : cars)
    car->GetComponent<VehicleDamageController>()->OnDamageAction.Add([&](const DamageData&) { ++impacts; });
  engine.RunFor(0.5, 1.0 / 60.0);
  for (sk::GameObject* car : cars)
    car->GetComponent<sk::Rigidbody>()->SetVelocity(car->GetTransform().Forward() * 13.9f);
  std::vector<double> frames;
  for (int f = 0; f < 240; ++f) {
    const auto start = Clock::now();
    engine.Frame(1.0 / 60.0);
    frames.push_back(Micros(Clock::now() - start));
  }
  const Figures fig = Summarise(frames);
  std::printf("pile-up of eight cars at 50 km/h (%d impacts applied in 4 s):\n", impacts);
  std::printf("  frame (game code + physics)           median %8.1f us   mean %8.1f us   worst %8.1f us\n", fig.Median,
              fig.Mean, fig.Worst);
  std::printf("  worst frame %s the 16 ms budget\n", fig.Worst < 16000.0 ? "within" : "OVER");
}

}  // namespace

int main() {
  sk::LogCapture quiet;  // the cars without drivers say so; it is not what is measured
  ImpactCost();
  ColliderCost();
  PileUp();
  return 0;
}
