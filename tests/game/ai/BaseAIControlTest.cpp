/*
 * Checks how an AI driver turns a signed pedal value into throttle and brake, how boost volumes
 * switch its boost on and off, and how its start step picks a path and settings or gives up. The
 * boost tests call the trigger methods by hand and compare random generator states to count draws.
 * The set-up tests build a scene, attach drivers to cars and run at least one step, because the
 * results they read, such as the enabled flag and the chosen settings, come from that step. The
 * last test instead reads a driver straight after loading it from JSON.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AITestSupport.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIControl.h"
#include "ai/PositioningAIControl.h"
#include "ai/RaceAIControl.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using aitest::AIScene;
using sk::Vec3;

// The sign picks the pedal and is then lost: writing -0.4 gives acceleration 0 and brake 0.4, and
// Vertical() reads back 0.4, so code that needs the direction has to look at the two pedals.
TEST(BaseAIControlTest, VerticalSplitsIntoThePedalsAndReadsBackTheirMagnitude) {
  sk::Engine engine;
  auto* driver = sk::GameObject::Create("Driver")->AddComponent<BaseAIControl>();
  struct Case {
    float Written, Acceleration, BrakeReverse, Read;
  } cases[] = {
      {-0.4f, 0.0f, 0.4f, 0.4f}, {0.7f, 0.7f, 0.0f, 0.7f}, {0.0f, 0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Written);
    driver->SetVertical(c.Written);
    EXPECT_FLOAT_EQ(driver->Acceleration(), c.Acceleration);
    EXPECT_FLOAT_EQ(driver->BrakeReverse(), c.BrakeReverse);
    EXPECT_FLOAT_EQ(driver->Vertical(), c.Read);
  }
  EXPECT_FLOAT_EQ(driver->Pitch(), 0.0f);
}

// Boost volumes: trigger boxes carrying an AITrigger, entered and left through the driver's
// trigger moments.
class BoostVolumeTest : public ::testing::Test {
 protected:
  sk::BoxCollider& Volume(const std::string& name, float probability) {
    sk::GameObject* object = sk::GameObject::Create(name);
    object->AddComponent<AITrigger>()->BoostProbability = probability;
    auto* collider = object->AddComponent<sk::BoxCollider>();
    collider->SetIsTrigger(true);
    return *collider;
  }

  // Members are initialised in declaration order, so the engine must stay first: the world is a
  // module added to it, and the driver is created last.
  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  BaseAIControl* driver = sk::GameObject::Create("Driver")->AddComponent<BaseAIControl>();
};

TEST_F(BoostVolumeTest, ACertainVolumeAlwaysBoostsUntilItIsLeft) {
  sk::BoxCollider& certain = Volume("Certain", 1.0f);
  // Repeated because each entry may use another random number; a probability of 1 has to boost for
  // all of them, and the failing round is printed.
  for (int round = 0; round < 200; ++round) {
    driver->OnTriggerEnter(certain);
    ASSERT_TRUE(driver->Boost()) << round;
    EXPECT_EQ(driver->ActiveTrigger.Get(), certain.GetGameObject().GetComponent<AITrigger>());
    driver->OnTriggerExit(certain);
    ASSERT_FALSE(driver->Boost());
    EXPECT_FALSE(driver->ActiveTrigger);
  }
}

TEST_F(BoostVolumeTest, AVolumeWithoutChanceNeverChangesTheBoost) {
  sk::BoxCollider& none = Volume("None", 0.0f);
  // A copy of the generator's state, not a reference, so it stays at this point whatever the
  // driver does to the global one.
  const sk::Random before = sk::Random::Global();
  driver->OnTriggerEnter(none);
  EXPECT_FALSE(driver->Boost());
  driver->SetBoost(true);  // the boost from elsewhere stays on, in and out
  driver->OnTriggerExit(none);
  EXPECT_TRUE(driver->Boost());
  driver->OnTriggerEnter(none);
  driver->OnTriggerExit(none);
  EXPECT_TRUE(driver->Boost());
  // NextUInt advances the generator it is called on, so the const snapshot is copied before use.
  // Equal next numbers mean both generators stand at the same place.
  sk::Random copy = before;
  EXPECT_EQ(sk::Random::Global().NextUInt(), copy.NextUInt());  // no draw was made
}

TEST_F(BoostVolumeTest, GoingStraightIntoAnotherVolumeEndsTheFirstBoostAndDrawsAgain) {
  sk::BoxCollider& first = Volume("First", 1.0f);
  // The chance is tiny but above zero, so entering makes a draw that practically cannot succeed.
  // With exactly 0 no draw would be made, and the count below would fail.
  sk::BoxCollider& second = Volume("Second", 1e-9f);
  driver->OnTriggerEnter(first);
  ASSERT_TRUE(driver->Boost());
  // Taken after the first entry, so that only what the second entry draws is counted.
  sk::Random expected = sk::Random::Global();
  driver->OnTriggerEnter(second);
  EXPECT_FALSE(driver->Boost());  // the first volume's boost is over, the second's draw failed
  EXPECT_EQ(driver->ActiveTrigger.Get(), second.GetGameObject().GetComponent<AITrigger>());
  // Moves the copy on by one draw; the generators agree afterwards only if the driver also drew
  // once.
  expected.Value();
  EXPECT_EQ(sk::Random::Global().NextUInt(), expected.NextUInt());  // exactly one draw for the second
  // Leaving the first one late changes nothing: the car is in the second now.
  driver->OnTriggerExit(first);
  EXPECT_EQ(driver->ActiveTrigger.Get(), second.GetGameObject().GetComponent<AITrigger>());
  // Entering the volume it is already in is no new entry.
  const sk::Random unchanged = sk::Random::Global();
  driver->OnTriggerEnter(second);
  sk::Random copy = unchanged;
  EXPECT_EQ(sk::Random::Global().NextUInt(), copy.NextUInt());
}

// Touching a plain collider inside a volume must neither replace the active trigger nor, on
// leaving, end the boost.
TEST_F(BoostVolumeTest, AColliderWithoutAnAITriggerIsNoVolume) {
  sk::GameObject* wall = sk::GameObject::Create("Wall");
  auto* plain = wall->AddComponent<sk::BoxCollider>();
  sk::BoxCollider& certain = Volume("Certain", 1.0f);
  driver->OnTriggerEnter(certain);
  driver->OnTriggerEnter(*plain);
  driver->OnTriggerExit(*plain);
  EXPECT_TRUE(driver->Boost());
  EXPECT_TRUE(driver->ActiveTrigger);
}

// The start step: which path and settings a driver ends up with, or why it gives up.
TEST(AIDriverSetUpTest, PathAndSettingsComeFromTheDriverThenThePathOrTheDriverStops) {
  enum class Kind { Base, Race };
  // Authored hands the driver a good path, while FirstOnly puts the same path in the scene without
  // telling the driver. BrokenAuthoredWithFirst hands it a one-waypoint stub while the good path
  // also exists.
  enum class PathSource { None, Authored, FirstOnly, BrokenAuthoredWithFirst };
  struct Case {
    const char* Name;
    Kind Driver;
    PathSource Path;
    bool DriverAsset, PathAsset;
    bool Enabled;
    const char* Error;  // null: none
  } cases[] = {
      {"race driver with both", Kind::Race, PathSource::Authored, true, true, true, nullptr},
      {"race driver takes the path's settings", Kind::Race, PathSource::Authored, false, true, true, nullptr},
      {"race driver takes the first path", Kind::Race, PathSource::FirstOnly, true, false, true, nullptr},
      {"a broken path is passed over", Kind::Race, PathSource::BrokenAuthoredWithFirst, true, false, true, nullptr},
      {"no path anywhere", Kind::Race, PathSource::None, true, false, false, "AIPath not found"},
      {"no settings anywhere", Kind::Race, PathSource::Authored, false, false, false, "AIConfig not found"},
      {"base driver without settings carries on", Kind::Base, PathSource::None, false, false, true,
       "AIConfig not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AIScene scene(false);
    auto driverAsset = std::make_shared<BaseAIConfigAsset>();
    auto pathAsset = std::make_shared<BaseAIConfigAsset>();
    AIPath* path = nullptr;
    if (c.Path != PathSource::None) {
      AIPath* made = scene.Path(aitest::Line(Vec3(0, 0, 0), Vec3(0, 0, 100), 10), true, "Route");
      if (c.PathAsset) made->AIConfigAsset = sk::AssetRef<BaseAIConfigAsset>(pathAsset);
      if (c.Path == PathSource::Authored) path = made;
    }
    // Capture starts after the good path is made but before the stub, so the stub's complaint is
    // among the recorded errors.
    sk::LogCapture capture;
    if (c.Path == PathSource::BrokenAuthoredWithFirst) path = scene.Path({{Vec3(5, 0, 5)}}, true, "Stub");
    CarController* car = scene.Car(Vec3(0, 0, 30));
    BaseAIControl* driver =
        c.Driver == Kind::Race
            ? static_cast<BaseAIControl*>(scene.Driver<RaceAIControl>(car, path, c.DriverAsset ? driverAsset : nullptr))
            : scene.Driver<BaseAIControl>(car, nullptr, c.DriverAsset ? driverAsset : nullptr);
    scene.Steps(1);

    EXPECT_EQ(driver->Enabled(), c.Enabled);
    std::vector<std::string> errors = capture.Errors();
    if (c.Path == PathSource::BrokenAuthoredWithFirst) {
      ASSERT_EQ(errors.size(), 1u);  // the stub path's own complaint
      EXPECT_NE(errors[0].find("[Stub]"), std::string::npos);
      // Cleared so that the checks below see only what the driver itself reported.
      errors.clear();
    }
    if (c.Error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], c.Error);
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // A driver that gave up leaves the car without a driver; one that works drives it.
    EXPECT_EQ(car->CarControl(), c.Enabled ? static_cast<ICarControl*>(driver) : nullptr);
    // A stopped driver has no path or settings worth checking.
    if (!c.Enabled) continue;
    // The driver's own asset wins over the path's. The first case sets both and expects the
    // driver's, the second leaves only the path's.
    const ::BaseAIConfig* expected = c.DriverAsset ? &driverAsset->AIConfig
                                     : c.PathAsset ? &pathAsset->AIConfig
                                                   : nullptr;
    if (expected) {
      EXPECT_EQ(driver->BaseAIConfig.get(), expected);  // shared with the asset, not copied
    } else {
      // Only the base driver gets here, since a race driver without settings was already skipped;
      // it runs on the defaults despite its logged error.
      EXPECT_FLOAT_EQ(driver->MaxSpeed(), 80.0f);
      EXPECT_FLOAT_EQ(driver->BetweenReverceTimeForReset(), 6.0f);
    }
    if (auto* race = dynamic_cast<RaceAIControl*>(driver)) {
      // Whether handed over, found or used in place of the stub, the path must end up being the
      // good one.
      EXPECT_EQ(race->AIPath.Get(), AIPath::FirstPath().Get());
      EXPECT_EQ(race->AIPath->Name(), "Route");
    }
  }
}

TEST(AIDriverSetUpTest, RacingSettingsComeFromARaceAssetOrAreTheDefaults) {
  AIScene scene(false);
  AIPath* path = scene.Path(aitest::Line(Vec3(0, 0, 0), Vec3(0, 0, 100), 10), false);
  // Both values differ from the defaults of 0.5 and 80, so a driver that ignored its asset would
  // be noticed.
  scene.Config->RaceAIConfig.Aggressiveness = 0.9f;
  scene.Config->AIConfig.MaxSpeed = 33.0f;
  auto* fromRaceAsset = scene.Driver<RaceAIControl>(scene.Car(Vec3(0, 0, 10), 0, "A"), path, scene.Config);
  auto* fromBaseAsset =
      scene.Driver<RaceAIControl>(scene.Car(Vec3(5, 0, 10), 0, "B"), path, std::make_shared<BaseAIConfigAsset>());
  sk::LogCapture capture;
  scene.Steps(1);
  EXPECT_TRUE(capture.Errors().empty());
  EXPECT_EQ(fromRaceAsset->RaceAIConfig.get(), &scene.Config->RaceAIConfig);
  EXPECT_FLOAT_EQ(fromRaceAsset->MaxSpeed(), 33.0f);
  // A plain base asset has no racing part, so the racing defaults apply, and the empty error list
  // above shows that this is not reported as an error.
  EXPECT_FLOAT_EQ(fromBaseAsset->RaceAIConfig->Aggressiveness, 0.5f);
  EXPECT_EQ(fromBaseAsset->RaceAIConfig->ObstacleHitMask, 256);
}

TEST(AIDriverSetUpTest, ADriverOnAnObjectWithoutACarStops) {
  AIScene scene(false);
  AIPath* path = scene.Path(aitest::Line(Vec3(0, 0, 0), Vec3(0, 0, 100), 10), true);
  auto* driver = sk::GameObject::Create("Carless")->AddComponent<RaceAIControl>();
  // Path and settings are both supplied, leaving the absent car as the reason to stop.
  driver->AIPath = path;
  driver->AIConfigAsset = sk::AssetRef<BaseAIConfigAsset>(scene.Config);
  sk::LogCapture capture;
  scene.Steps(3);
  EXPECT_FALSE(driver->Enabled());
  EXPECT_TRUE(capture.Contains("[Carless] AI driver without CarController"));
}

TEST(AIDriverSetUpTest, ADriverIsReadFromAFile) {
  AIScene scene(false);
  sk::GameObject* object = sk::SceneLoader::Instantiate(sk::Json::parse(R"({
    "name": "Holder", "components": [{"type": "RaceAIControl", "AIConfigAsset": {"type": "RaceAIConfigAsset",
      "AIConfig": {"MinSpeed": 4}, "RaceAIConfig": {"Aggressiveness": 0.25, "ObstacleHitMask": 768}}}]})"),
                                                        "test");
  ASSERT_NE(object, nullptr);
  auto* read = object->GetComponent<RaceAIControl>();
  // The cast succeeds only if the "type" text in the JSON created the derived asset. It also
  // yields null for an absent asset, so the next check covers both failures.
  auto* race = dynamic_cast<RaceAIConfigAsset*>(read->AIConfigAsset.Get());
  ASSERT_NE(race, nullptr);
  // MinSpeed belongs to the general settings and the next two values to the racing ones, so both
  // parts of the asset are shown to be read.
  EXPECT_FLOAT_EQ(race->AIConfig.MinSpeed, 4.0f);
  EXPECT_FLOAT_EQ(race->RaceAIConfig.Aggressiveness, 0.25f);
  EXPECT_EQ(race->RaceAIConfig.ObstacleHitMask, 768);
}

}  // namespace
