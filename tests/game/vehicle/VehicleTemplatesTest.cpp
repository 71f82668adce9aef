// The game's vehicle templates (the cars and the trailer) as the scenes build them: each
// one, dropped onto a flat floor, comes to rest on all its wheels, with its references wired
// (wheels, lights and their light sources, engine part, hitch).
#include <gtest/gtest.h>

#include <string>

#include "damage/CarLighting.h"
#include "damage/LightObject.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"
#include "vehicle/TrailerController.h"
#include "vehicle/Wheel.h"

namespace {

// Seconds per frame; the 2 s settling time below becomes 100 frames.
constexpr double Step = 0.02;

// What one template is expected to contain. The rows below fill it by position, so the order of
// the fields matters.
struct TemplateCase {
  const char* Path;
  size_t Wheels;
  // Gears, drive wheels and hitch of a car; 0 gears for the trailer.
  int Gears;
  size_t DriveWheels;
  // Turbo and Hitch are compared only for cars; the trailer's row leaves them false and its
  // connector is checked in its own branch.
  bool Turbo;
  bool Hitch;
  // Lights in the groups main, brake, left, right, reverse.
  size_t Lights[5];
};

class VehicleTemplatesTest : public ::testing::TestWithParam<TemplateCase> {
 protected:
  // The members are initialised before this body runs, so the engine and its physics exist when
  // the floor is created. The floor is 1 m thick with its centre at -0.5, which puts its top at y
  // = 0. The ground detection is in place before a vehicle is built.
  VehicleTemplatesTest() {
    sk::GameObject* floor = sk::GameObject::Create("Floor");
    floor->GetTransform().SetPosition(sk::Vec3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(200.0f, 1.0f, 200.0f));
    sk::SceneLoader::Instantiate(sk::Json{{"template", "templates/GroundDetection.json"}}, "ground detection");
  }

  sk::Engine engine;
  // Must stay below the engine, whose AddModule provides the reference.
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
};

TEST_P(VehicleTemplatesTest, SettlesOnAllItsWheelsWithItsPartsWired) {
  const TemplateCase& c = GetParam();
  // Starts after the fixture's own objects are built, so only messages from the vehicle's creation
  // and its settling count.
  sk::LogCapture capture;
  // The name and position given beside the template place the vehicle 0.05 m above the floor's
  // top, so it has a short drop to settle from.
  sk::GameObject* root = sk::SceneLoader::Instantiate(
      sk::Json{{"template", c.Path}, {"name", "Vehicle"}, {"position", {0.0, 0.05, 0.0}}}, c.Path);
  ASSERT_NE(root, nullptr) << capture.Errors().size();
  auto* vehicle = root->GetComponent<VehicleController>();
  ASSERT_NE(vehicle, nullptr);
  ASSERT_EQ(vehicle->Wheels.size(), c.Wheels);
  for (const auto& wheel : vehicle->Wheels) {
    ASSERT_TRUE(wheel);
    EXPECT_TRUE(wheel->WheelView) << wheel->Name();
  }

  for (int i = 0; i < static_cast<int>(2.0 / Step); ++i) engine.Frame(Step);

  // Both levels are asked: the game's Wheel, which also says no when it is dead, and the physics
  // wheel under it.
  for (const auto& wheel : vehicle->Wheels) {
    EXPECT_TRUE(wheel->IsGrounded()) << wheel->GetGameObject().Name;
    EXPECT_TRUE(wheel->GetGameObject().GetComponent<sk::PhysicsWheel>()->IsGrounded()) << wheel->GetGameObject().Name;
  }
  EXPECT_LT(vehicle->CurrentSpeed(), 0.05f);
  // Level and upright: the body's up is the world's.
  EXPECT_GT(root->GetTransform().Up().y, 0.999f);
  // Nothing but the wheels (and a trailer's stand) touches the floor: the body's box is clear
  // of it.
  sk::Transform* body = root->GetTransform().Find("Body");
  ASSERT_NE(body, nullptr);
  auto* box = body->GetGameObject().GetComponent<sk::BoxCollider>();
  ASSERT_NE(box, nullptr);
  // Centre minus half the size is the box's lowest local corner. The body has just been shown to
  // be level, so this one corner speaks for the whole underside.
  EXPECT_GT(body->TransformPoint(box->Center() - 0.5f * box->Size()).y, 0.1f);

  auto* lighting = root->GetComponent<CarLighting>();
  ASSERT_NE(lighting, nullptr);
  // Same order as TemplateCase::Lights, because the loop pairs the two by index.
  const std::vector<sk::Ref<LightObject>>* groups[] = {&lighting->MainLights, &lighting->BrakeLights,
                                                       &lighting->LeftTurnLights, &lighting->RightTurnLights,
                                                       &lighting->ReverseLights};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(groups[g]->size(), c.Lights[g]) << "group " << g;
    for (const auto& light : *groups[g]) EXPECT_TRUE(light->LightGO) << light->GetGameObject().Name;
  }

  // The component found on the root decides which set of checks runs, not the row's path.
  if (auto* car = root->GetComponent<CarController>()) {
    EXPECT_EQ(car->HighestGear(), c.Gears);
    EXPECT_EQ(car->DriveWheels.size(), c.DriveWheels);
    EXPECT_EQ(car->Engine.EnableTurbo, c.Turbo);
    EXPECT_TRUE(car->EngineDamageableObject);
    EXPECT_TRUE(car->SteerWheel);
    EXPECT_EQ(static_cast<bool>(car->TrailerConnectorPosition), c.Hitch);
    // The mask and the connector position must agree: a car with a hitch has both, a car without
    // has neither.
    EXPECT_EQ(car->TrailerConnectorMask != 0, c.Hitch);
    EXPECT_EQ(lighting->Car(), car);
  } else {
    auto* trailer = root->GetComponent<TrailerController>();
    ASSERT_NE(trailer, nullptr);
    // Zero gears marks the trailer's row, so a car template that turned up without its
    // CarController cannot pass as a trailer.
    EXPECT_EQ(c.Gears, 0);
    EXPECT_TRUE(trailer->TrailerConnectorPosition);
    EXPECT_TRUE(trailer->TrailerSupportObject);
  }
  // Checked last so that it also covers errors logged during the settling frames.
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Templates, VehicleTemplatesTest,
    ::testing::Values(TemplateCase{"templates/cars/SportsCar.json", 4, 6, 2, true, true, {2, 2, 2, 2, 1}},
                      TemplateCase{"templates/cars/Pickup.json", 4, 5, 4, false, true, {2, 2, 2, 2, 1}},
                      TemplateCase{"templates/cars/RallyHatch.json", 4, 6, 4, true, true, {2, 2, 2, 2, 1}},
                      TemplateCase{"templates/cars/GTCoupe.json", 4, 6, 2, true, true, {2, 2, 2, 2, 1}},
                      TemplateCase{"templates/Trailer.json", 2, 0, 0, false, false, {0, 2, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) {
      // Names each case after its file, without folder and extension. The 6 is the slash plus the
      // five characters of ".json": for "templates/Trailer.json", 22 - 9 - 6 = 7 characters from
      // index 10 give "Trailer". The names must be unique and free of punctuation for the test
      // framework to accept them.
      const std::string path = info.param.Path;
      const size_t slash = path.rfind('/');
      return path.substr(slash + 1, path.size() - slash - 6);
    });

}  // namespace
