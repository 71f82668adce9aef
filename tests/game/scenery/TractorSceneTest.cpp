// The tractor's own scene, as the game loads it: the tractor drives off under throttle, turns
// with the steering, the follow camera keeps it in sight, and R leads back to the garage.
#include <gtest/gtest.h>

#include "engine/ads/AdNetwork.h"
#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "scenery/TractorController.h"

namespace {

using sk::Vec3;

// A fixture that plays the real tractor scene. Members are built top to bottom before the
// constructor body runs, so the engine and its modules exist when the scene is loaded, and the log
// capture, declared first, is already there for whatever loading reports.
class TractorScene : public ::testing::Test {
 protected:
  TractorScene() {
    sk::Store::Default().Open(":memory:");
    sk::Resources::Clear();
    EXPECT_TRUE(scenes.LoadBuildList());
    EXPECT_TRUE(scenes.LoadSceneNow(scenes.IndexOf("tractor"))) << scenes.LastError();
    // The search must follow the load and may come back null, so each test asserts the pointer
    // before using Run and Position.
    tractor = sk::GameObject::FindObjectOfType<TractorController>();
  }
  ~TractorScene() override { sk::Store::Default().Open(":memory:"); }

  // Steps are 0.02 s long, so Run(1.5) makes 75 of them.
  void Run(double seconds) { engine.RunFor(seconds, 1.0 / 50.0); }
  Vec3 Position() const { return tractor->GetTransform().Position(); }

  sk::LogCapture capture;
  sk::Engine engine;
  sk::Input& input = engine.AddModule<sk::Input>();
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::AdNetwork& ads = engine.AddModule<sk::AdNetwork>();
  sk::SceneManager& scenes = engine.AddModule<sk::SceneManager>();
  TractorController* tractor = nullptr;
};

TEST_F(TractorScene, DrivesOffTurnsAndIsFollowedByItsCamera) {
  ASSERT_NE(tractor, nullptr);
  ASSERT_TRUE(tractor->followCamera);
  Run(1.5);  // settles on its tyres
  const Vec3 rest = Position();
  EXPECT_NEAR(rest.y, 0.0f, 0.15f) << "the tyres carry the body at its modelled height";
  EXPECT_LT(sk::VecMath::Distance(rest, Vec3(0.0f)), 0.3f) << "standing still without throttle";

  input.SetAxisOverride("Vertical", 1.0f);
  Run(5.0);
  const Vec3 driven = Position();
  const float speed = sk::VecMath::Magnitude(tractor->GetComponent<sk::Rigidbody>()->Velocity());
  EXPECT_GT(driven.z - rest.z, 10.0f) << "pulled away forward";
  EXPECT_GT(speed, 3.0f);
  // The factor 3.6 turns m/s into km/h: the limit of 45 km/h is 12.5 m/s, the lower bound of 3 m/s
  // about 10.8 km/h.
  EXPECT_LT(speed * 3.6f, 45.0f) << "a tractor's pace, not a car's";

  input.SetAxisOverride("Horizontal", 1.0f);
  Run(3.0);
  EXPECT_GT(tractor->GetTransform().EulerAngles().y, 30.0f) << "turned to the right";
  // The upper bound rejects a left turn: 30 degrees to the left, read back within 0 … 360, is 330
  // and would pass the lower bound alone.
  EXPECT_LT(tractor->GetTransform().EulerAngles().y, 200.0f);
  // The y of the up axis is the cosine of the tilt, so 0.9 allows about 26 degrees.
  EXPECT_GT(tractor->GetTransform().Up().y, 0.9f) << "on its wheels";

  // The camera stays behind and above, looking at the tractor.
  sk::Transform& camera = tractor->followCamera->GetTransform();
  const Vec3 toTractor = sk::VecMath::Normalize(Position() - camera.Position());
  // Both vectors have unit length, so the dot product is the cosine of the angle between them;
  // 0.98 is about 11 degrees off centre.
  EXPECT_GT(sk::VecMath::Dot(camera.Forward(), toTractor), 0.98f);
  EXPECT_LT(sk::VecMath::Distance(camera.Position(), Position()), 20.0f);
  EXPECT_GT(camera.Position().y, Position().y + 1.0f);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

TEST_F(TractorScene, RLeadsBackToTheGarage) {
  ASSERT_NE(tractor, nullptr);
  Run(0.5);
  input.PressKey(sk::KeyCode::R);
  Run(0.5);
  EXPECT_EQ(scenes.ActiveIndex(), 0);
}

}  // namespace
