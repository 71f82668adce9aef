// The level's game controller with the game's own car templates on a flat floor: which car
// the player drives, the spawned default, the rig bound to it, the next car, the rebuilt car,
// the time scale, the templates cars are rebuilt from, and the set-up failures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai/BaseAIControl.h"
#include "camera/CameraController.h"
#include "core/B.h"
#include "core/GameController.h"
#include "core/PlayerController.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/VecMath.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/device/Window.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fx/CarStateUI.h"
#include "game/PlayerData.h"
#include "input/MobileUI.h"
#include "input/UserInput.h"
#include "vehicle/CarController.h"
#include "vehicle/DamageableObject.h"

namespace {

// One frame advances the level by 0.02 s. Under earth gravity a body falls about 4 mm in its first
// such step, which is why the placement checks below accept 0.01 m.
constexpr double Step = 0.02;
constexpr const char* SportsCar = "templates/cars/SportsCar.json";
constexpr const char* Pickup = "templates/cars/Pickup.json";
constexpr const char* Trailer = "templates/Trailer.json";

// Every test starts from a fresh installation (the store in memory) and freshly read settings,
// which a test may change: they are read again by the next test.
class GameControllerTest : public ::testing::Test {
 protected:
  // The body runs after all members are constructed, so the engine and its modules already exist
  // when the floor is created. The box is 1 m high and centred at y = -0.5, which puts its top at
  // y = 0, the height the car positions of the tests count from.
  GameControllerTest() {
    sk::Store::Default().Open(":memory:");
    sk::Resources::Clear();
    sk::GameObject* floor = sk::GameObject::Create("Floor");
    floor->GetTransform().SetPosition(sk::Vec3(0.0f, -0.5f, 0.0f));
    floor->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(200.0f, 1.0f, 200.0f));
    sk::SceneLoader::Instantiate(sk::Json{{"template", "templates/GroundDetection.json"}}, "ground detection");
  }
  // The body runs before the members are destroyed. The store and the resources are reached
  // through statics and outlive the fixture, so saved values or changed settings would otherwise
  // leak into the next test.
  ~GameControllerTest() override {
    sk::Store::Default().Open(":memory:");
    sk::Resources::Clear();
  }

  // A car of a template, named as level cars are; extra component entries merge into the
  // template's.
  CarController* Car(const char* path, const std::string& name, sk::Vec3 position,
                     sk::Json components = sk::Json::array()) {
    sk::Json description{{"template", path}, {"name", name}, {"position", {position.x, position.y, position.z}}};
    // The key is left out when there is nothing to merge, so the description then names only the
    // template, the name and the position.
    if (!components.empty()) description["components"] = components;
    sk::GameObject* root = sk::SceneLoader::Instantiate(description, name);
    // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value. A
    // failed build or a root without a CarController gives null, which the caller has to expect.
    EXPECT_NE(root, nullptr) << name;
    return root ? root->GetComponent<CarController>() : nullptr;
  }
  // The three cars A, B and C side by side.
  std::vector<CarController*> ThreeCars() {
    // The order is the index the saved car refers to: A is 0, B is 1, C is 2. A braced list is
    // evaluated left to right, so the cars are also created in this order, 5 m apart.
    return {Car(SportsCar, "A", {-5.0f, 0.1f, 0.0f}), Car(Pickup, "B", {0.0f, 0.1f, 0.0f}),
            Car(SportsCar, "C", {5.0f, 0.1f, 0.0f})};
  }
  // Only creates and fills the component. The level start runs in the first frame, so whatever a
  // test wants the start to see has to be set before its first Frames() call.
  GameController* Controller(const std::vector<CarController*>& cars = {}) {
    auto* controller = sk::GameObject::Create("GameController")->AddComponent<GameController>();
    for (CarController* car : cars) controller->AllCars.emplace_back(car);
    return controller;
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(Step);
  }
  // The key goes down for one frame; the frame after it is up again, so the next press is a
  // new one.
  void Press(sk::KeyCode key) {
    input.PressKey(key);
    Frames();
  }
  void PressAgain(sk::KeyCode key) {
    // This frame passes without a new press, so the key counts as released before it goes down
    // again.
    Frames();
    Press(key);
  }
  // A car without a listener and a car with a disabled one both count as not heard.
  static bool HeardFrom(const CarController& car) {
    auto* listener = car.GetGameObject().GetComponent<sk::AudioListener>();
    return listener && listener->Enabled();
  }
  // The true includes rigs on switched-off objects, so a leftover rig can't hide from the count by
  // being inactive.
  static size_t RigCount() { return sk::GameObject::FindObjectsOfType<PlayerController>(true).size(); }

  // Declared before the engine, so it is constructed first and destroyed last, and captures what
  // is logged while the engine is built and torn down.
  sk::LogCapture capture;
  sk::Engine engine;
  // A reference to a module added to the engine, so the engine has to be declared above it; the
  // same holds for the input below.
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::Input& input = engine.AddModule<sk::Input>();
};

// --- Which car is driven. ---

struct SavedCarCase {
  std::optional<int> Saved;  // "Current_Car"; nothing: never written
  // Index into the three cars of ThreeCars() that has to end up driven.
  int Driven;
  // Whether the message about an index outside the list has to be logged.
  bool FellBack;
};

class SavedCarTest : public GameControllerTest, public ::testing::WithParamInterface<SavedCarCase> {};

// One frame of level start has to switch off the cars that aren't chosen, build one rig and bind
// all its parts to the chosen car. Saved index 2, for example, leaves only C on and names the rig
// "PlayerController_C".
TEST_P(SavedCarTest, TheSavedIndexPicksTheDrivenCarAndTheOthersAreSwitchedOff) {
  const SavedCarCase& c = GetParam();
  // Written before the first frame, which reads it. Without a value nothing is written at all, so
  // the never-saved case differs from a saved 0.
  if (c.Saved) PlayerData::SetCurrentCar(*c.Saved);
  std::vector<CarController*> cars = ThreeCars();
  GameController* controller = Controller(cars);
  Frames();

  CarController* driven = cars[c.Driven];
  const std::string name = driven->GetGameObject().Name;
  // An ASSERT, since everything below compares against this car and its rig.
  ASSERT_EQ(controller->PlayerCar1(), driven);
  for (size_t i = 0; i < cars.size(); ++i)
    EXPECT_EQ(cars[i]->GetGameObject().ActiveSelf(), cars[i] == driven) << cars[i]->GetGameObject().Name;

  InitializePlayer* rig = controller->Player1();
  ASSERT_NE(rig, nullptr);
  // RigCount() searches for PlayerController, so the rig must really be of that type for the count
  // below to mean anything.
  EXPECT_NE(dynamic_cast<PlayerController*>(rig), nullptr);
  EXPECT_EQ(rig->GetGameObject().Name, "PlayerController_" + name);
  EXPECT_EQ(rig->Car.Get(), driven);
  EXPECT_TRUE(rig->IsInitialized);
  EXPECT_EQ(RigCount(), 1u);
  // Its parts serve the same car, and the player's input drives it.
  auto* userInput = rig->GetGameObject().GetComponent<UserInput>();
  // The input sits on the rig's own object, while the camera and the dashboard are looked up
  // through its children.
  auto* camera = rig->GetGameObject().GetComponentInChildren<CameraController>();
  auto* dashboard = rig->GetGameObject().GetComponentInChildren<CarStateUI>();
  // Checked before the loop dereferences the three pointers.
  ASSERT_TRUE(userInput && camera && dashboard);
  for (InitializePlayer* part : std::vector<InitializePlayer*>{userInput, camera, dashboard}) {
    EXPECT_EQ(part->Car.Get(), driven);
    EXPECT_TRUE(part->IsInitialized);
  }
  // UserInput is both an InitializePlayer and an ICarControl. The cast selects the ICarControl
  // base, the type the car holds its driver as.
  EXPECT_EQ(driven->CarControl(), static_cast<ICarControl*>(userInput));
  EXPECT_TRUE(capture.Contains("Player for " + name + " is initialized"));
  EXPECT_TRUE(HeardFrom(*driven));
  // Compares two flags, so the message must be present for the out-of-range indices and absent for
  // the others. The 3 in the text is the length of the list.
  EXPECT_EQ(capture.Contains("is not among the 3 cars of the level"), c.FellBack);
  // Falling back to the first car must not be logged as an error either. The front() is evaluated
  // only when the check fails, that is, when the list has an entry.
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  EXPECT_EQ(rig->GetGameController(), controller);
}

// With three cars the valid indices are 0 to 2. The value 3 is just past the end and -1 just below
// the start, and both have to fall back to car 0.
INSTANTIATE_TEST_SUITE_P(GameController, SavedCarTest,
                         ::testing::Values(SavedCarCase{std::nullopt, 0, false}, SavedCarCase{1, 1, false},
                                           SavedCarCase{2, 2, false}, SavedCarCase{3, 0, true},
                                           SavedCarCase{-1, 0, true}));

// Cars placed in the scene but not listed join the list after the listed ones; a car with an
// AI driver races the player and is left alone.
TEST_F(GameControllerTest, UnlistedSceneCarsJoinAfterTheListedOnesExceptAIDrivenCars) {
  // Created before the listed car on purpose: it must still come second, so creation order can't
  // explain the result.
  CarController* unlisted = Car(SportsCar, "Unlisted", {-5.0f, 0.1f, 0.0f});
  CarController* listed = Car(Pickup, "Listed", {0.0f, 0.1f, 0.0f});
  CarController* ai = Car(Pickup, "AI_Car_1", {5.0f, 0.1f, 0.0f}, {{{"type", "BaseAIControl"}}});
  ASSERT_NE(ai->GetGameObject().GetComponent<BaseAIControl>(), nullptr);
  // Index 1 exists only once the unlisted car has joined, so the saved index has to be applied to
  // the extended list, not to the single listed car.
  PlayerData::SetCurrentCar(1);
  GameController* controller = Controller({listed});
  Frames();

  ASSERT_EQ(controller->AllCars.size(), 2u);
  EXPECT_EQ(controller->AllCars[0].Get(), listed);
  EXPECT_EQ(controller->AllCars[1].Get(), unlisted);
  EXPECT_EQ(controller->PlayerCar1(), unlisted);
  EXPECT_FALSE(listed->GetGameObject().ActiveSelf());
  EXPECT_TRUE(ai->GetGameObject().ActiveSelf());
  // The vehicle list counts the AI car as well, so it is one longer than AllCars; the template
  // list has one entry for each vehicle.
  EXPECT_EQ(controller->AllVehicles.size(), 3u);
  EXPECT_EQ(controller->VehicleTemplates.size(), 3u);
}

// --- A level without cars. ---

class SpawnTest : public GameControllerTest, public ::testing::WithParamInterface<bool> {};

// Entry 0 is the trailer, which builds no car, so entry 1 is spawned. The name "Car_1" and the
// VehicleIndex 1 come from the position in the settings, not from the position in AllCars, where
// the car is at 0.
TEST_P(SpawnTest, WithoutCarsTheFirstCarOfTheSettingsIsSpawnedAtItsOwnPlacementOrAtTheStart) {
  const bool withStart = GetParam();
  // The trailer first: the first entry that builds a car is spawned, named by its index.
  B::GameSettings()->AvailableVehicles = {sk::TemplateRef<>(Trailer), sk::TemplateRef<>(SportsCar),
                                          sk::TemplateRef<>(Pickup)};
  // Three metres above the floor and turned by 90 degrees, so neither the origin nor the identity
  // rotation could pass for the start's pose.
  const sk::Vec3 startPosition(12.0f, 3.0f, -4.0f);
  const sk::Quat startRotation = sk::VecMath::Euler(0.0f, 90.0f, 0.0f);
  if (withStart) {
    sk::GameObject* start = sk::GameObject::Create("Respawn");
    start->Tag = "Respawn";
    start->GetTransform().SetPositionAndRotation(startPosition, startRotation);
  }
  // No cars are listed and none are in the scene, which is the condition for spawning one.
  GameController* controller = Controller();
  Frames();

  CarController* car = controller->PlayerCar1();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->VehicleName, "SportsCar");
  EXPECT_EQ(car->GetGameObject().Name, "Car_1");
  ASSERT_EQ(controller->AllCars.size(), 1u);
  EXPECT_EQ(controller->AllCars[0].Get(), car);
  ASSERT_EQ(controller->AllVehicles.size(), 1u);
  EXPECT_EQ(controller->AllVehicles[0].Get(), car);
  ASSERT_EQ(controller->VehicleTemplates.size(), 1u);
  EXPECT_EQ(controller->VehicleTemplates[0].VehicleIndex, 1);
  ASSERT_NE(controller->Player1(), nullptr);
  EXPECT_EQ(controller->Player1()->GetGameObject().Name, "PlayerController_Car_1");
  // Placed in the level start, before the frame's physics step: at most one step of falling.
  const sk::Transform& pose = car->GetTransform();
  const sk::Vec3 expected = withStart ? startPosition : sk::Vec3(0.0f);  // the template's root sits at the origin
  EXPECT_LT(sk::VecMath::Distance(pose.Position(), expected), 0.01f);
  EXPECT_LT(sk::VecMath::Angle(pose.Rotation(), withStart ? startRotation : sk::VecMath::Identity), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(GameController, SpawnTest, ::testing::Bool());

// The only offered vehicle is a trailer, so no car can be spawned. The rig is still attempted,
// finds a null car and must be gone by the end of the same frame.
TEST_F(GameControllerTest, WithNoCarAnywhereTheRigLogsTheErrorAndRemovesItself) {
  B::GameSettings()->AvailableVehicles = {sk::TemplateRef<>(Trailer)};
  GameController* controller = Controller();
  Frames();
  EXPECT_TRUE(capture.Contains("the level has no car and the settings offer none"));
  EXPECT_TRUE(capture.Contains("Error initialize player: Car is null"));
  EXPECT_EQ(controller->PlayerCar1(), nullptr);
  EXPECT_EQ(controller->Player1(), nullptr);
  EXPECT_EQ(RigCount(), 0u);

  // Nothing to switch to or rebuild from, and no harm in asking.
  controller->SetNextCar();
  // F2 rebuilds the driven car. With no car driven, neither this key nor the call above may create
  // a car or a rig.
  Press(sk::KeyCode::F2);
  EXPECT_EQ(controller->PlayerCar1(), nullptr);
  EXPECT_EQ(RigCount(), 0u);
}

// --- The rig per platform, and the touch panel's buttons. ---

class PlatformTest : public GameControllerTest, public ::testing::WithParamInterface<bool> {};

// The template of the other platform is emptied, so a controller that picked the wrong one would
// have no rig to show.
TEST_P(PlatformTest, EachPlatformBuildsItsOwnRigAndOnlyPhonesBindTheTouchButtons) {
  const bool mobile = GetParam();
  // Set before the first frame, because the rig is chosen and the buttons are bound at level
  // start.
  input.SetMobilePlatform(mobile);
  // Only this platform's rig can be built.
  ResourcesSettings* resources = B::ResourcesSettings();
  (mobile ? resources->PlayerControllerTemplate : resources->PlayerControllerTemplate_ForMobile) = {};
  // The panel exists in the desktop case too, so a listener count of 0 there comes from the
  // platform and not from a missing panel.
  sk::GameObject* panel = sk::GameObject::Create("TouchPanel");
  auto* ui = panel->AddComponent<MobileUI>();
  ui->SelectNextCarButton = sk::GameObject::Create("NextCar", &panel->GetTransform())->AddComponent<sk::Button>();
  ui->RestartSceneButton = sk::GameObject::Create("Restart", &panel->GetTransform())->AddComponent<sk::Button>();
  std::vector<CarController*> cars = ThreeCars();
  GameController* controller = Controller(cars);
  Frames();

  ASSERT_NE(controller->Player1(), nullptr);
  EXPECT_EQ(controller->Player1()->Car.Get(), cars[0]);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  // The phone's dashboard sits between the thumbs, bottom centre; the desktop's bottom right.
  sk::Transform* dashboard = controller->Player1()->GetTransform().Find("GamePanelUI/Dashboard");
  ASSERT_NE(dashboard, nullptr);
  EXPECT_EQ(dashboard->GetGameObject().GetComponent<sk::RectTransform>()->AnchorMin.x, mobile ? 0.5f : 1.0f);
  EXPECT_EQ(ui->SelectNextCarButton->OnClick.Count(), mobile ? 1u : 0u);
  EXPECT_EQ(ui->RestartSceneButton->OnClick.Count(), mobile ? 1u : 0u);
  // On the phone this moves from car 0 to car 1. On the desktop the button has no listeners, so
  // the same click leaves car 0 driven.
  ui->SelectNextCarButton->OnClick.Invoke();
  EXPECT_EQ(controller->PlayerCar1(), mobile ? cars[1] : cars[0]);
}

INSTANTIATE_TEST_SUITE_P(GameController, PlatformTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mobile" : "Desktop"; });

// --- The next car. ---

TEST_F(GameControllerTest, NextCarGoesRoundTheListWithANewRigAndSwitchesTheChosenCarOn) {
  // Starting on the last car makes the first switch wrap round: from index 2 of three cars to
  // index 0.
  PlayerData::SetCurrentCar(2);
  std::vector<CarController*> cars = ThreeCars();
  GameController* controller = Controller(cars);
  Frames();
  ASSERT_EQ(controller->PlayerCar1(), cars[2]);
  // The reference turns false once its object is destroyed, so the old rig's removal can be
  // checked below without touching a dead pointer.
  sk::Ref<InitializePlayer> firstRig(controller->Player1());

  // Called directly and checked without running a frame: the new car, its rig and the listener
  // must all be in place when the call returns. The old rig is only required to be gone after the
  // next frame.
  controller->SetNextCar();  // from the last car to the first
  EXPECT_EQ(controller->PlayerCar1(), cars[0]);
  ASSERT_NE(controller->Player1(), nullptr);
  EXPECT_NE(controller->Player1(), firstRig.Get());
  EXPECT_EQ(controller->Player1()->Car.Get(), cars[0]);
  EXPECT_EQ(controller->Player1()->GetGameObject().Name, "PlayerController_A");
  EXPECT_FALSE(HeardFrom(*cars[2]));
  EXPECT_TRUE(HeardFrom(*cars[0]));
  EXPECT_TRUE(cars[0]->GetGameObject().ActiveSelf()) << "switched off at level start, on once chosen";
  EXPECT_TRUE(cars[2]->GetGameObject().ActiveSelf()) << "the car left behind stays parked";
  EXPECT_FALSE(cars[1]->GetGameObject().ActiveSelf()) << "a car not chosen stays off";
  Frames();
  EXPECT_FALSE(firstRig);
  EXPECT_EQ(RigCount(), 1u);

  // The key takes the same step as the call, now from index 0 to index 1, and switches on a car
  // that has been off since the level start.
  Press(sk::KeyCode::N);
  EXPECT_EQ(controller->PlayerCar1(), cars[1]);
  EXPECT_EQ(controller->Player1()->Car.Get(), cars[1]);
  EXPECT_TRUE(cars[1]->GetGameObject().ActiveSelf());
}

// --- The time scale. ---

struct TimeScaleCase {
  // The scale set on the clock after the level start, before any key is pressed.
  float From;
  sk::KeyCode Key;
  // Number of separate presses, each with a released frame before it.
  int Presses;
  float Scale;
  const char* Label;  // null: hidden
};

class TimeScaleTest : public GameControllerTest, public ::testing::WithParamInterface<TimeScaleCase> {};

// From 1.9 the first press reaches 2.0 and the two further ones stay at the limit. From 0.1 two
// presses of minus change nothing, yet the label must still show, because the scale isn't 1.
TEST_P(TimeScaleTest, KeypadPlusAndMinusStepTheScaleWithin0Point1And2AndTheLabelShowsItAwayFrom1) {
  const TimeScaleCase& c = GetParam();
  sk::GameObject* labelObject = sk::GameObject::Create("TimeScaleText");
  auto* label = labelObject->AddComponent<sk::Text>();
  Car(SportsCar, "Car_0", {0.0f, 0.1f, 0.0f});
  GameController* controller = Controller();
  // Assigned before the first frame, since the level start is what hides the label.
  controller->TimeScaleText = label;
  Frames();
  EXPECT_FALSE(labelObject->ActiveSelf()) << "hidden at level start";

  sk::Engine::Clock().SetTimeScale(c.From);
  for (int i = 0; i < c.Presses; ++i) PressAgain(c.Key);
  // Repeated float steps of 0.1 gather rounding errors, so the scale is compared with a tolerance.
  EXPECT_NEAR(sk::Engine::Clock().TimeScale(), c.Scale, 1e-5f);
  EXPECT_EQ(labelObject->ActiveSelf(), c.Label != nullptr);
  if (c.Label) {
    EXPECT_EQ(label->GetText(), c.Label);
  }
}

// The last two cases both end at 1, one from above and one from below, and have to hide the label
// again.
INSTANTIATE_TEST_SUITE_P(GameController, TimeScaleTest,
                         ::testing::Values(TimeScaleCase{1.9f, sk::KeyCode::KeypadPlus, 3, 2.0f, "Time scale: 2"},
                                           TimeScaleCase{0.1f, sk::KeyCode::KeypadMinus, 2, 0.1f, "Time scale: 0.1"},
                                           TimeScaleCase{1.0f, sk::KeyCode::KeypadPlus, 1, 1.1f, "Time scale: 1.1"},
                                           TimeScaleCase{1.0f, sk::KeyCode::KeypadPlus, 4, 1.4f, "Time scale: 1.4"},
                                           TimeScaleCase{1.1f, sk::KeyCode::KeypadMinus, 1, 1.0f, nullptr},
                                           // Five float steps of 0.1 land next to 1, not on it.
                                           TimeScaleCase{0.5f, sk::KeyCode::KeypadPlus, 5, 1.0f, nullptr}));

// --- The rebuilt car. ---

TEST_F(GameControllerTest, ResetGivesAFreshCarTwoMetresHigherInTheSameOrientationWithANewRig) {
  // Starts 1 m up so that the tilted car has room to drop onto its side.
  CarController* old = Car(SportsCar, "Car_0", {0.0f, 1.0f, 0.0f});
  CarController* spare = Car(Pickup, "Car_1", {8.0f, 0.1f, 0.0f});
  old->GetTransform().SetRotation(sk::VecMath::Euler(0.0f, 30.0f, 90.0f));  // dropped on its side
  GameController* controller = Controller({old, spare});
  // 75 frames of 0.02 s are 1.5 s, the time given to the car to fall and come to rest.
  Frames(75);
  ASSERT_EQ(controller->PlayerCar1(), old);
  // Up().y is the cosine of the tilt, so a value under 0.3 means more than about 72 degrees from
  // upright. The absolute value also rules out a car lying on its roof.
  ASSERT_LT(std::abs(old->GetTransform().Up().y), 0.3f) << "lying on its side";
  const float fullBoost = old->BoostAmount;
  // Engine health and boost are both spoiled first, so a car that was merely moved instead of
  // rebuilt would fail the checks for full values.
  old->EngineDamageableObject->SetDamage(70.0f);
  old->BoostAmount = 0.0f;
  ASSERT_LT(old->EngineHealth(), 0.5f);
  // Copies of the pose, which stay valid after the old car is destroyed by the reset.
  const sk::Vec3 position = old->GetTransform().Position();
  const sk::Quat rotation = old->GetTransform().Rotation();
  sk::Ref<CarController> oldRef(old);
  sk::Ref<InitializePlayer> oldRig(controller->Player1());
  // The vehicle's place in AllVehicles is searched for rather than assumed equal to its place in
  // AllCars; -1 means it isn't there and stops the test.
  const int vehicleIndex = [&] {
    for (size_t i = 0; i < controller->AllVehicles.size(); ++i)
      if (controller->AllVehicles[i].Get() == old) return static_cast<int>(i);
    return -1;
  }();
  ASSERT_GE(vehicleIndex, 0);

  // From here on old must not be dereferenced: the frame in which the key goes down replaces the
  // car, and oldRef is what tells that it is gone.
  Press(sk::KeyCode::F2);

  CarController* fresh = controller->PlayerCar1();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(oldRef) << "the old car is gone";
  EXPECT_EQ(fresh->GetGameObject().Name, "Car_0");
  EXPECT_EQ(fresh->VehicleName, "SportsCar");
  EXPECT_FLOAT_EQ(fresh->EngineHealth(), 1.0f);
  EXPECT_FLOAT_EQ(fresh->BoostAmount, fullBoost);
  // One physics step after being placed: at most a few millimetres of falling.
  EXPECT_LT(sk::VecMath::Distance(fresh->GetTransform().Position(), position + sk::Vec3(0.0f, 2.0f, 0.0f)), 0.01f);
  EXPECT_LT(sk::VecMath::Angle(fresh->GetTransform().Rotation(), rotation), 0.5f) << "pitch and roll are kept";
  // Replaced in place in both lists.
  ASSERT_EQ(controller->AllCars.size(), 2u);
  EXPECT_EQ(controller->AllCars[0].Get(), fresh);
  EXPECT_EQ(controller->AllCars[1].Get(), spare);
  // The fresh car takes the old one's slot, so AllVehicles and VehicleTemplates still match index
  // by index and a later reset finds the right entry.
  EXPECT_EQ(controller->AllVehicles[vehicleIndex].Get(), fresh);
  EXPECT_EQ(controller->AllVehicles.size(), controller->VehicleTemplates.size());
  // A new rig drives it.
  EXPECT_FALSE(oldRig);
  ASSERT_NE(controller->Player1(), nullptr);
  EXPECT_EQ(controller->Player1()->Car.Get(), fresh);
  EXPECT_EQ(controller->Player1()->GetGameObject().Name, "PlayerController_Car_0");
  EXPECT_EQ(RigCount(), 1u);
  EXPECT_TRUE(HeardFrom(*fresh));
}

// A car whose VehicleName matches no template of the settings is rebuilt from the scene's
// first vehicle, as that vehicle was when the level started.
TEST_F(GameControllerTest, ACarMatchingNoTemplateIsRebuiltFromTheFirstSceneVehicle) {
  CarController* first = Car(Pickup, "Car_0", {-4.0f, 0.1f, 0.0f});
  CarController* prototype =
      Car(SportsCar, "Car_1", {4.0f, 0.1f, 0.0f}, {{{"type", "CarController"}, {"VehicleName", "Prototype"}}});
  // Confirms that the extra component entry overrode the template's name; with "SportsCar" left in
  // place the car would match a template and the test would prove nothing.
  ASSERT_EQ(prototype->VehicleName, "Prototype");
  PlayerData::SetCurrentCar(1);
  GameController* controller = Controller({first, prototype});
  Frames();
  ASSERT_EQ(controller->VehicleTemplates.size(), 2u);
  // The Pickup matches a settings entry, so it is rebuilt from a template path. The prototype's
  // entry has no path and holds a scene vehicle instead, a copy of the first car.
  EXPECT_EQ(controller->VehicleTemplates[0].Template.Path, Pickup);
  EXPECT_EQ(controller->VehicleTemplates[0].VehicleIndex, 1);
  EXPECT_FALSE(controller->VehicleTemplates[1].Template);
  ASSERT_TRUE(controller->VehicleTemplates[1].SceneVehicle);
  EXPECT_EQ(controller->VehicleTemplates[1].SceneVehicle->VehicleName, "Pickup");
  EXPECT_TRUE(controller->VehicleTemplates[1].IsCar());

  for (int reset = 0; reset < 2; ++reset) {
    SCOPED_TRACE(reset);
    controller->TryResetCar();
    Frames();
    CarController* rebuilt = controller->PlayerCar1();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->VehicleName, "Pickup");
    // The rebuilt car is a Pickup by VehicleName but keeps the object name of the car it replaces.
    EXPECT_EQ(rebuilt->GetGameObject().Name, "Car_1");
    EXPECT_TRUE(rebuilt->GetGameObject().ActiveInHierarchy()) << "the first vehicle was switched off, its copy is not";
  }
  // The stand-in never takes part in the level.
  EXPECT_EQ(sk::GameObject::FindObjectsOfType<CarController>().size(), 1u);
}

// Here the car without a template is itself the first vehicle, and it is the one being damaged. A
// rebuild has to come from its state at level start, not from the car as it is now.
TEST_F(GameControllerTest, AnUnmatchedFirstVehicleDrivenAndDamagedIsRebuiltFreshEveryTime) {
  CarController* prototype =
      Car(SportsCar, "Car_0", {0.0f, 0.1f, 0.0f}, {{{"type", "CarController"}, {"VehicleName", "Prototype"}}});
  GameController* controller = Controller({prototype});
  Frames();
  // Read before any damage, as the reference for both rounds.
  const float fullHealth = prototype->EngineDamageableObject->Health;

  for (int reset = 0; reset < 2; ++reset) {
    SCOPED_TRACE(reset);
    CarController* car = controller->PlayerCar1();
    ASSERT_NE(car, nullptr);
    // Takes 60 % of full health in each round, so damage carried over into the copy would show in
    // the health checks below.
    car->EngineDamageableObject->SetDamage(0.6f * fullHealth);
    controller->TryResetCar();
    Frames();
    CarController* rebuilt = controller->PlayerCar1();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, car);
    EXPECT_EQ(rebuilt->VehicleName, "Prototype");
    EXPECT_FLOAT_EQ(rebuilt->EngineDamageableObject->Health, fullHealth);
    EXPECT_FLOAT_EQ(rebuilt->EngineHealth(), 1.0f);
  }
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

// --- One controller per level. ---

TEST_F(GameControllerTest, ASecondControllerLosesItsComponentAndBuildsNoRig) {
  std::vector<CarController*> cars = ThreeCars();
  GameController* first = Controller(cars);
  sk::GameObject* secondObject = sk::GameObject::Create("SecondController");
  // Held by a reference, because the component is expected to be destroyed during the frame that
  // follows.
  sk::Ref<GameController> second(secondObject->AddComponent<GameController>());
  Frames();
  EXPECT_EQ(GameController::Instance.Get(), first);
  EXPECT_FALSE(second);
  // Only the surplus component goes; the object it was on stays, along with anything else on it.
  EXPECT_FALSE(secondObject->IsDestroyed());
  EXPECT_EQ(RigCount(), 1u);
}

// --- The screen. ---

TEST_F(GameControllerTest, TheLevelKeepsTheScreenAwake) {
  sk::WindowSettings settings;
  settings.Width = 320;
  settings.Height = 200;
  settings.Hidden = true;
  std::string error;
  // The window comes first because SDL's screen saver state belongs to its video subsystem, and
  // without that SDL reports the saver as disabled. It is hidden, so nothing appears on the
  // screen.
  auto window = sk::Window::Create(settings, error);
  ASSERT_NE(window, nullptr) << error;
  // SDL normally disables the screen saver itself, so it is switched on here and verified; the
  // change seen after the level start is then the controller's doing.
  sk::Window::SetKeepScreenAwake(false);
  ASSERT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);

  Car(SportsCar, "Car_0", {0.0f, 0.1f, 0.0f});
  Controller();
  Frames();
  EXPECT_TRUE(sk::Window::KeepScreenAwake());
  EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
  // The setting is static and outlives the level, so it is put back for the tests that follow.
  sk::Window::SetKeepScreenAwake(false);
}

}  // namespace
