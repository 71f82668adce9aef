/*
 * Builds a small drivable world in code, so that tests can know its numbers exactly. VehicleScene
 * owns the engine and the two surfaces; its Ground and Car add objects, and Steps or Seconds then
 * runs the frames. Car returns a TestCar, a bundle of borrowed pointers that passes commands on to
 * the four wheels and reads the body back. These pointers hold only while the scene lives and the
 * objects have not been destroyed. The constants in TestCar are both what Car authors and what
 * tests compare against.
 */
#pragma once
// The test vehicle and its world: a 1,200 kg box body on four Wheels (each with its
// PhysicsWheel) over static box grounds that carry surfaces, with a GroundDetection whose
// default surface is asphalt.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VecMath.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/GroundDetection.h"
#include "vehicle/ObjectGroundEntity.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace vehicletest {

// Sets only the caption and the wheel stiffness; other settings keep their defaults. The caller
// shares ownership, so a test can compare a wheel's surface with the very object it made.
inline std::shared_ptr<GroundConfig> MakeSurface(const std::string& caption, float stiffness) {
  auto config = std::make_shared<GroundConfig>();
  config->Caption = caption;
  config->WheelStiffness = stiffness;
  return config;
}

// A convex wheel-shaped hull about the x axis, for the visual wheel that falls off.
inline void WheelHull(sk::MeshCollider& collider, float radius, float width) {
  // Two rings of 12 vertices: 0 to 11 at -width / 2 and 12 to 23 at +width / 2, so vertex i and
  // vertex Segments + i face each other across the tread.
  constexpr int Segments = 12;
  std::vector<sk::Vec3> vertices;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < Segments; ++i) {
      // Vertex 3 is at 90 degrees; for radius 0.35 and width 0.25 it lies at (-0.125, 0, 0.35).
      const float angle = 2.0f * sk::Mathf::Pi * static_cast<float>(i) / Segments;
      vertices.emplace_back((side ? 0.5f : -0.5f) * width, radius * std::cos(angle), radius * std::sin(angle));
    }
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i < Segments; ++i) {
    // Wraps round, so segment 11 joins vertex 11 back to vertex 0.
    const uint32_t next = (i + 1) % Segments;
    // Two triangles per segment close the tread, wound so that their right-hand normals point away
    // from the axis.
    indices.insert(indices.end(), {i, next, Segments + i, next, Segments + next, Segments + i});
  }
  // Each cap is a fan of 10 triangles from the first vertex of its ring. The first cap runs
  // backwards so that the two face opposite ways, both outwards. With the 24 of the tread the hull
  // has 44 triangles.
  for (uint32_t i = 1; i + 1 < Segments; ++i) {
    indices.insert(indices.end(), {0, i + 1, i});
    indices.insert(indices.end(), {Segments, Segments + i, Segments + i + 1});
  }
  collider.SetMesh(std::move(vertices), std::move(indices));
  collider.SetConvex(true);
}

// A handle to a car made by VehicleScene::Car; copying it copies the pointers, not the car.
struct TestCar {
  // Indexes Wheels, and must keep the order of the names and mounts in VehicleScene::Car.
  enum { FL, FR, RL, RR };
  static constexpr float Mass = 1200.0f;
  static constexpr float Radius = 0.35f;
  static constexpr float Travel = 0.3f;
  static constexpr float Spring = 35000.0f;
  static constexpr float Target = 0.5f;
  static constexpr float MaxBrakeTorque = 3000.0f;

  sk::GameObject* Object = nullptr;
  VehicleController* Controller = nullptr;
  sk::Rigidbody* Body = nullptr;
  std::array<Wheel*, 4> Wheels{};

  sk::PhysicsWheel& Physics(int i) const { return *Wheels[i]->PhysicsWheel; }
  sk::Vec3 Position() const { return Object->GetTransform().Position(); }
  sk::Vec3 Velocity() const { return Body->Velocity(); }
  // The speed along the car's own forward (m/s).
  float ForwardSpeed() const { return glm::dot(Body->Velocity(), Object->GetTransform().Forward()); }
  // Asks the game's Wheel, so one dead wheel makes this false even if its physics wheel still
  // touches the ground.
  bool AllGrounded() const {
    for (Wheel* wheel : Wheels)
      if (!wheel->IsGrounded()) return false;
    return true;
  }
  // The pedal is a share of MaxBrakeTorque: 0.5 puts 1,500 on each wheel.
  void Brake(float pedal) const {
    for (Wheel* wheel : Wheels) wheel->SetBrakeTorque(pedal);
  }
  // Sent to all four, but only the rear pair drives, so the car gets the torque twice over, not
  // four times.
  void Motor(float torque) const {
    for (Wheel* wheel : Wheels) wheel->SetMotorTorque(torque);
  }
  // The front wheels take the whole angle; the rear ones have a steer share of 0 and stay
  // straight.
  void Steer(float angle) const {
    for (Wheel* wheel : Wheels) wheel->SetSteerAngle(angle);
  }
};

class VehicleScene {
 public:
  static constexpr double Step = 0.02;  // the engine's physics step

  sk::Engine engine;
  // Initialised from the engine, so it has to be declared after it.
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  std::shared_ptr<GroundConfig> Asphalt = MakeSurface("Asphalt", 1.0f);
  std::shared_ptr<GroundConfig> Grass = MakeSurface("Grass", 0.6f);
  // Stays null when the scene is made without a detection.
  GroundDetection* Detection = nullptr;

  // The object is inactive while the default surface is filled in, so the component starts with it
  // already set.
  explicit VehicleScene(bool withDetection = true) {
    if (withDetection) {
      sk::GameObject* object = sk::GameObject::Create("GroundDetection");
      object->SetActive(false);
      Detection = object->AddComponent<GroundDetection>();
      Detection->DefaultGroundConfig = sk::AssetRef<GroundConfig>(Asphalt);
      object->SetActive(true);
    }
  }

  // One physics step per frame.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Step);
  }
  // Rounds to the nearest step, so a quotient that lands just under a whole number does not lose
  // one; 0.6 s gives 30 steps.
  void Seconds(double seconds) { Steps(static_cast<int>(std::lround(seconds / Step))); }

  // A static box whose top face is centred at `top`, tilted by `pitch` degrees about x,
  // carrying the given surface (none: no ground entity).
  sk::GameObject* Ground(const std::string& name, const sk::Vec3& top, const sk::Vec2& size,
                         std::shared_ptr<GroundConfig> surface, float pitch = 0.0f) {
    sk::GameObject* object = sk::GameObject::Create(name);
    const sk::Quat rotation = sk::VecMath::Euler(pitch, 0.0f, 0.0f);
    // The box's centre lies half its thickness below the top face, measured along the tilted up
    // axis, so `top` stays on the surface at every pitch. A flat top at y = 49.3 puts the centre
    // at 48.8.
    object->GetTransform().SetPositionAndRotation(top - rotation * sk::Vec3(0.0f, 0.5f, 0.0f), rotation);
    object->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(size.x, 1.0f, size.y));
    // Without the entity a wheel on this box falls back to the default surface.
    if (surface) object->AddComponent<ObjectGroundEntity>()->GroundConfig = sk::AssetRef<GroundConfig>(surface);
    return object;
  }

  // The test car with its body's centre at position. Front wheels steer, rear wheels drive and
  // take the hand brake; every wheel brakes.
  TestCar Car(const sk::Vec3& position, const sk::Quat& rotation = sk::VecMath::Identity,
              const std::string& name = "TestCar") {
    TestCar car;
    car.Object = sk::GameObject::Create(name);
    car.Object->SetActive(false);  // authored first, created all at once, as a file would be
    sk::Transform& root = car.Object->GetTransform();
    root.SetPositionAndRotation(position, rotation);
    car.Body = car.Object->AddComponent<sk::Rigidbody>();
    car.Body->SetMass(TestCar::Mass);
    car.Object->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(1.5f, 0.5f, 4.0f));
    auto* filter = car.Object->AddComponent<sk::MeshFilter>();
    filter->Source.Primitive = sk::PrimitiveType::Box;
    filter->Source.Size = sk::Vec3(1.5f, 0.5f, 4.0f);
    car.Object->AddComponent<sk::MeshRenderer>();
    car.Controller = car.Object->AddComponent<VehicleController>();
    car.Controller->VehicleName = name;
    sk::GameObject* com = sk::GameObject::Create("COM", &root);
    com->GetTransform().SetLocalPosition(sk::Vec3(0.0f, -0.1f, 0.0f));
    car.Controller->COM = &com->GetTransform();

    const char* names[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
    // In the order of the enum: negative x is left and positive z is front.
    const sk::Vec3 mounts[4] = {
        {-0.9f, -0.25f, 1.4f}, {0.9f, -0.25f, 1.4f}, {-0.9f, -0.25f, -1.4f}, {0.9f, -0.25f, -1.4f}};
    for (int i = 0; i < 4; ++i) {
      sk::GameObject* object = sk::GameObject::Create(names[i], &root);
      object->GetTransform().SetLocalPosition(mounts[i]);
      // Added along with the Wheel, which removes itself if it finds no PhysicsWheel when it is
      // created.
      auto* physics = object->AddComponent<sk::PhysicsWheel>();
      physics->Mass = 20.0f;
      physics->Radius = TestCar::Radius;
      physics->SuspensionDistance = TestCar::Travel;
      physics->SuspensionSpring = sk::JointSpring{TestCar::Spring, 4500.0f, TestCar::Target};
      auto* wheel = object->AddComponent<Wheel>();
      const bool front = i < 2;
      wheel->SteerPercent = front ? 1.0f : 0.0f;
      wheel->DriveWheel = !front;
      wheel->HandBrakeWheel = !front;
      wheel->MaxBrakeTorque = TestCar::MaxBrakeTorque;
      // The view holds two children, so there are parts for the damage wobble to turn; the wheel
      // lists them in the order they are created here.
      sk::GameObject* view = sk::GameObject::Create("View", &object->GetTransform());
      auto* hull = view->AddComponent<sk::MeshCollider>();
      WheelHull(*hull, TestCar::Radius, 0.25f);
      hull->SetEnabled(false);  // the visual collides only once it has come off
      sk::GameObject::Create("Rim", &view->GetTransform());
      sk::GameObject::Create("Tyre", &view->GetTransform());
      wheel->WheelView = &view->GetTransform();
      car.Wheels[i] = wheel;
      // Filled in the same order as car.Wheels, so an index means the same wheel in both.
      car.Controller->Wheels.emplace_back(wheel);
    }
    // Only now do the components start, with the hierarchy, the references and the wheel list
    // complete.
    car.Object->SetActive(true);
    return car;
  }
};

}  // namespace vehicletest
