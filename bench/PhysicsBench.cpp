// Cost of a physics step with driving vehicles: our PhysicsWheel vehicles (a 1,200 kg box on
// four wheels, sub-stepped 13 times below 40 m/s as the game configures them) against the
// same number of Bullet's own btRaycastVehicle on an equal chassis, both circling on a
// 64 × 64 grid triangle mesh (8,192 triangles). Prints microseconds per step and per vehicle,
// and the ratio of the two per vehicle.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "Stopwatch.h"
#include "engine/core/VecMath.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

using namespace sk;

// Two scene types, one per vehicle implementation, offer the same interface: a constructor that
// takes a vehicle count, and a Drive() that sets the controls and advances the world by one step.
// TimeSteps is a template over them, so both are timed by the same loop. Both build their ground
// from GroundMesh and their starting positions from Start, and both warm up inside the
// constructor, before the stopwatch exists. The results go into two maps keyed by vehicle count,
// which main joins into one table after the runs.
constexpr int Grid = 64;              // quads per side
constexpr float GroundSize = 512.0f;  // metres per side
constexpr float Step = 0.02f;
constexpr int WarmUpSteps = 100;
constexpr float CruiseSpeed = 8.0f;  // m/s; the drivers hold it on a circle
constexpr float SteerDegrees = 10.0f;

// The product of a sine and a cosine keeps heights within 0.3 m of zero, well below the 1.2 m
// start height.
float GroundHeight(float x, float z) { return 0.3f * std::sin(x / 20.0f) * std::cos(z / 17.0f); }

// Both vectors must be empty on entry, because the indices count from vertex 0. It leaves 65 × 65
// = 4,225 vertices, x running fastest, and 24,576 indices.
void GroundMesh(std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) {
  const float cell = GroundSize / Grid;
  for (int j = 0; j <= Grid; ++j)
    for (int i = 0; i <= Grid; ++i) {
      // A cell is 512 / 64 = 8 m, so i = 0 lies at -256 and i = 64 at +256.
      const float x = -GroundSize / 2 + i * cell, z = -GroundSize / 2 + j * cell;
      vertices.emplace_back(x, GroundHeight(x, z), z);
    }
  for (int j = 0; j < Grid; ++j)
    for (int i = 0; i < Grid; ++i) {
      // The quad at i = 0, j = 0 has a = 0, b = 1, c = 65, d = 66. The orders a, c, b and b, c, d
      // both give normals that point up.
      const uint32_t a = j * (Grid + 1) + i, b = a + 1, c = a + Grid + 1, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
}

// Start of vehicle k: a grid 40 m apart, so the circles never meet.
Vec3 Start(int k) {
  const int perRow = 8;
  // The remainder picks the column and the integer division the row: k = 9 starts at x = -120, z =
  // -120. With 50 vehicles the last row is at z = 80, still inside the mesh.
  return Vec3(-160.0f + 40.0f * (k % perRow), 1.2f, -160.0f + 40.0f * (k / perRow));
}

std::map<int, double>& OursPerStep() {
  static std::map<int, double> results;
  return results;
}
std::map<int, double>& BulletPerStep() {
  static std::map<int, double> results;
  return results;
}

// --- our vehicles ------------------------------------------------------------------------------

struct OurScene {
  Engine engine;
  // Initialised from engine, so it has to stay declared after it.
  PhysicsWorld& world = engine.AddModule<PhysicsWorld>();
  std::vector<Rigidbody*> bodies;
  std::vector<std::vector<PhysicsWheel*>> wheels;

  explicit OurScene(int vehicles) {
    GameObject* ground = GameObject::Create("Ground");
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    GroundMesh(vertices, indices);
    ground->AddComponent<MeshCollider>()->SetMesh(std::move(vertices), std::move(indices));
    // Front pair first, then rear pair. Drive() relies on this order: wheels 0 and 1 steer, 2 and
    // 3 get the torque.
    const Vec3 mounts[4] = {{-0.8f, -0.3f, 1.4f}, {0.8f, -0.3f, 1.4f}, {-0.8f, -0.3f, -1.4f}, {0.8f, -0.3f, -1.4f}};
    for (int k = 0; k < vehicles; ++k) {
      GameObject* car = GameObject::Create("Car" + std::to_string(k));
      car->GetTransform().SetPosition(Start(k));
      car->AddComponent<BoxCollider>()->SetSize(Vec3(1.8f, 0.5f, 4.0f));
      Rigidbody* body = car->AddComponent<Rigidbody>();
      body->SetMass(1200.0f);
      bodies.push_back(body);
      wheels.emplace_back();
      for (const Vec3& mount : mounts) {
        GameObject* w = GameObject::Create("Wheel", &car->GetTransform());
        w->GetTransform().SetLocalPosition(mount);
        wheels.back().push_back(w->AddComponent<PhysicsWheel>());
      }
      // The cars cruise at about 8 m/s, far below the 40 m/s threshold, so the timed steps use the
      // 13 sub-steps.
      wheels.back().front()->ConfigureVehicleSubsteps(40.0f, 13, 8);
    }
    for (int i = 0; i < WarmUpSteps; ++i) Drive();
  }

  void Drive() {
    for (size_t k = 0; k < bodies.size(); ++k) {
      const float speed = glm::length(bodies[k]->Velocity());
      auto& w = wheels[k];
      w[0]->SteerAngle = w[1]->SteerAngle = SteerDegrees;
      // A plain on-off governor: full torque below cruise speed and none at or above it, so the
      // speed hovers around 8 m/s.
      w[2]->MotorTorque = w[3]->MotorTorque = speed < CruiseSpeed ? 300.0f : 0.0f;
    }
    world.Simulate(Step);
  }
};

// Times Drive() of a scene of `state.range(0)` vehicles; one figure per vehicle count.
template <typename SceneType>
void TimeSteps(benchmark::State& state, std::map<int, double>& figures) {
  const int vehicles = static_cast<int>(state.range(0));
  // Built outside the loop, so neither the mesh nor the 100 warm-up steps (2 s of simulated time)
  // count towards the figures.
  SceneType scene(vehicles);
  bench::Stopwatch stopwatch;
  for (auto _ : state) {
    stopwatch.Start();
    scene.Drive();
    stopwatch.Stop();
  }
  // Seconds per lap turned into microseconds: 0.3 s over 3,000 laps gives 100.
  const double perStep = stopwatch.WallSeconds() / static_cast<double>(stopwatch.Laps()) * 1e6;
  state.counters["us_per_step"] = perStep;
  state.counters["us_per_vehicle"] = perStep / vehicles;
  figures[vehicles] = perStep;
}

void BM_PhysicsWheelVehicles(benchmark::State& state) { TimeSteps<OurScene>(state, OursPerStep()); }

// --- Bullet's raycast vehicles -------------------------------------------------------------------

struct BulletScene {
  // The order of these members matters. The world holds pointers to the four objects above it, and
  // members are destroyed in reverse, so whatever is pointed to must be declared before its user.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  // Bullet's triangle array keeps pointers into these two buffers instead of copying them, so they
  // must not be resized once triangles exists and must outlive the ground shape.
  std::vector<btScalar> positions;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> groundShape;
  std::unique_ptr<btRigidBody> ground;  // the raycaster only drives on rigid bodies
  // Bullet takes half extents: this is the same 1.8 × 0.5 × 4.0 m box as the other scene's
  // collider.
  btBoxShape chassisShape{btVector3(0.9f, 0.25f, 2.0f)};
  btDefaultVehicleRaycaster raycaster{&world};
  btRaycastVehicle::btVehicleTuning tuning;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

  explicit BulletScene(int count) {
    world.setGravity(btVector3(0, -9.81f, 0));
    std::vector<Vec3> vertices;
    std::vector<uint32_t> index;
    GroundMesh(vertices, index);
    for (const Vec3& v : vertices) positions.insert(positions.end(), {v.x, v.y, v.z});
    indices.assign(index.begin(), index.end());
    triangles = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(vertices.size()), positions.data(), 3 * static_cast<int>(sizeof(btScalar)));
    groundShape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
    // Zero mass makes the body static.
    ground = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, groundShape.get()));
    world.addRigidBody(ground.get());
    // The same suspension as the physics wheels' defaults, per unit of chassis mass.
    tuning.m_suspensionStiffness = 35000.0f / 1200.0f;
    // Bullet multiplies the suspension force by the chassis mass, so 4500 / 1200 = 3.75 acts as
    // 4500 again on the 1,200 kg chassis.
    tuning.m_suspensionDamping = 4500.0f / 1200.0f;
    tuning.m_suspensionCompression = 4500.0f / 1200.0f;
    tuning.m_frictionSlip = 1.0f;
    // In centimetres, so 0.3 m, equal to the rest length passed to addWheel.
    tuning.m_maxSuspensionTravelCm = 30.0f;
    btVector3 inertia;
    chassisShape.calculateLocalInertia(1200.0f, inertia);
    const btVector3 mounts[4] = {
        {-0.8f, -0.3f, 1.4f}, {0.8f, -0.3f, 1.4f}, {-0.8f, -0.3f, -1.4f}, {0.8f, -0.3f, -1.4f}};
    for (int k = 0; k < count; ++k) {
      btRigidBody::btRigidBodyConstructionInfo info(1200.0f, nullptr, &chassisShape, inertia);
      auto body = std::make_unique<btRigidBody>(info);
      btTransform pose = btTransform::getIdentity();
      const Vec3 start = Start(k);
      pose.setOrigin(btVector3(start.x, start.y, start.z));
      body->setWorldTransform(pose);
      // A body that fell asleep would make its steps cheaper and spoil the comparison.
      body->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
      // Right is x, up is y and forward is z, which matches the mounts.
      vehicle->setCoordinateSystem(0, 1, 2);
      for (int i = 0; i < 4; ++i)
        vehicle->addWheel(mounts[i], btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.35f, tuning, i < 2);
      // Registered as an action, the vehicle is updated by stepSimulation itself.
      world.addAction(vehicle.get());
      bodies.push_back(std::move(body));
      vehicles.push_back(std::move(vehicle));
    }
    for (int i = 0; i < WarmUpSteps; ++i) Drive();
  }

  // Vehicles and bodies are declared after the world and so die before it. Taking them out first
  // keeps the world's own destructor from touching freed objects.
  ~BulletScene() {
    for (auto& v : vehicles) world.removeAction(v.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(ground.get());
  }

  void Drive() {
    for (auto& v : vehicles) {
      // The speed comes signed and in km/h; dividing by 3.6 makes it comparable with CruiseSpeed.
      const float speed = std::fabs(v->getCurrentSpeedKmHour()) / 3.6f;
      for (int i = 0; i < 2; ++i) v->setSteeringValue(-SteerDegrees * SIMD_RADS_PER_DEG, i);
      // Bullet wants a force where the other scene gives a torque: 300 / 0.35 m wheel radius is
      // about 857 N per driven wheel.
      for (int i = 2; i < 4; ++i) v->applyEngineForce(speed < CruiseSpeed ? 300.0f / 0.35f : 0.0f, i);
    }
    // With zero as the maximum of sub-steps Bullet takes one step of exactly 0.02 s, instead of
    // splitting the time into its fixed 1/60 s steps.
    world.stepSimulation(Step, 0);
  }
};

void BM_BulletRaycastVehicles(benchmark::State& state) { TimeSteps<BulletScene>(state, BulletPerStep()); }

// A fixed number of steps keeps the cars on their circles for the whole run.
BENCHMARK(BM_PhysicsWheelVehicles)->Arg(1)->Arg(10)->Arg(50)->Iterations(3000)->Unit(benchmark::kMicrosecond);
// Keep the counts equal to those above, since main pairs the results by count.
BENCHMARK(BM_BulletRaycastVehicles)->Arg(1)->Arg(10)->Arg(50)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%9s %18s %18s %18s %18s %8s\n", "vehicles", "ours us/step", "bullet us/step", "ours us/vehicle",
              "bullet us/vehicle", "ratio");
  for (const auto& [count, ours] : OursPerStep()) {
    auto bullet = BulletPerStep().find(count);
    // A count measured on one side alone, for example under a benchmark filter, gets no row.
    if (bullet == BulletPerStep().end()) continue;
    // The count cancels out, so the ratio of step times is also the ratio per vehicle. Above 1
    // means ours costs more.
    std::printf("%9d %18.2f %18.2f %18.2f %18.2f %8.2f\n", count, ours, bullet->second, ours / count,
                bullet->second / count, ours / bullet->second);
  }
  return 0;
}
