// The player's input bound to a car: who drives it afterwards (a race or drift driver stays in
// charge, any other driver gives way), and the one-shot commands from keys and touch buttons —
// gears, trailer hitch, reset, lights, camera view — which act on the car either way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InputTestWorld.h"
#include "ai/AIPath.h"
#include "ai/BaseAIControl.h"
#include "ai/PositioningAIControl.h"
#include "ai/RaceAIConfigAsset.h"
#include "ai/RaceAIControl.h"
#include "damage/CarLighting.h"
#include "damage/TurnsStates.h"
#include "engine/core/Log.h"

namespace inputtest {
namespace {

using sk::Vec3;

// A path straight ahead of the car, so a path driver has something to follow.
AIPath* StraightPath(std::shared_ptr<RaceAIConfigAsset> settings) {
  sk::GameObject* object = sk::GameObject::Create("Path");
  object->SetActive(false);
  auto* path = object->AddComponent<AIPath>();
  path->LoopedPath = false;
  path->AIConfigAsset = sk::AssetRef<BaseAIConfigAsset>(settings);
  for (int i = 0; i <= 10; ++i) {
    sk::GameObject* point = sk::GameObject::Create("Waypoint_" + std::to_string(i), &object->GetTransform());
    point->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 10.0f * static_cast<float>(i)));
    path->Waypoints.emplace_back(&point->GetTransform(), 2.0f, 2.0f, 20.0f);
  }
  object->SetActive(true);
  return path;
}

enum class DriverKind { None, Base, Positioning, Race, SwitchedOffRace };

struct DriverCase {
  const char* Name;
  DriverKind Kind;
  bool AIKeepsTheCar;
};

class BoundCar : public ::testing::TestWithParam<DriverCase> {
 protected:
  BoundCar() : w(/*mobile=*/true) {
    panel = w.Panel();
    car = w.Car("templates/cars/Pickup.json");
    auto settings = std::make_shared<RaceAIConfigAsset>();
    switch (GetParam().Kind) {
      case DriverKind::None:
        break;
      case DriverKind::Base:  // the pursuit driver's kind: an AI driver that follows no path
        ai = car->GetGameObject().AddComponent<BaseAIControl>();
        ai->AIConfigAsset = sk::AssetRef<BaseAIConfigAsset>(settings);
        break;
      case DriverKind::Positioning:
        ai = Path<PositioningAIControl>(settings);
        break;
      case DriverKind::Race:
      case DriverKind::SwitchedOffRace:
        ai = Path<RaceAIControl>(settings);
        break;
    }
    // The AI drivers make themselves the car's driver in their start step, before the player's
    // rig binds the car.
    w.Frame();
    if (ai) {
      EXPECT_EQ(car->CarControl(), ai);
    }
    if (GetParam().Kind == DriverKind::SwitchedOffRace) ai->SetEnabled(false);
    user = w.Rig(car);
  }

  template <typename T>
  T* Path(std::shared_ptr<RaceAIConfigAsset> settings) {
    T* driver = car->GetGameObject().AddComponent<T>();
    driver->AIPath = StraightPath(settings);
    return driver;
  }

  InputWorld w;
  MobileUI* panel = nullptr;
  CarController* car = nullptr;
  BaseAIControl* ai = nullptr;
  UserInput* user = nullptr;
};

TEST_P(BoundCar, APositioningDriverKeepsTheCarAndTheCommandsActEitherWay) {
  sk::LogCapture capture;
  ICarControl* expectedDriver = GetParam().AIKeepsTheCar ? static_cast<ICarControl*>(ai) : user;
  EXPECT_EQ(car->CarControl(), expectedDriver);
  user->Initialize(car);  // the player set-up may bind the same car again
  EXPECT_EQ(car->CarControl(), expectedDriver);
  w.Frames(3);
  EXPECT_EQ(car->CarControl(), expectedDriver);
  ASSERT_TRUE(user->CarLighting);
  EXPECT_EQ(user->CarLighting.Get(), car->GetGameObject().GetComponent<CarLighting>());

  // Gears: Left Shift up, Left Ctrl down (with the manual box, so the automatic one does not
  // shift in between).
  car->Gearbox.AutomaticGearBox = false;
  w.Frames(static_cast<int>(car->ChangeGearTimer / InputWorld::Step) + 2);
  std::vector<int> gears;
  car->OnChangeGearAction.Add([&](int gear) { gears.push_back(gear); });
  const int before = car->CurrentGear();
  w.Tap(SDLK_LSHIFT);
  ASSERT_FALSE(gears.empty());
  EXPECT_EQ(gears.front(), before + 1);
  w.Frames(static_cast<int>(car->ChangeGearTimer / InputWorld::Step) + 2);
  gears.clear();
  const int now = car->CurrentGear();
  w.Tap(SDLK_LCTRL);
  ASSERT_FALSE(gears.empty());
  EXPECT_EQ(gears.front(), now - 1);

  // Lights: L, then the light button; turn signals and hazard from keys and buttons.
  const bool lightsOn = car->GetGameObject().GetComponent<CarLighting>()->MainLightsIsOn;
  w.Tap(SDLK_l);
  EXPECT_NE(user->CarLighting->MainLightsIsOn, lightsOn);
  ASSERT_TRUE(w.events.ClickPath("TouchPanel/Lights"));
  EXPECT_EQ(user->CarLighting->MainLightsIsOn, lightsOn);
  struct Signal {
    const char* How;
    SDL_Keycode Key;  // 0: the touch button
    const char* Button;
    TurnsStates State;
  };
  const Signal signals[] = {
      {"Z", SDLK_z, nullptr, TurnsStates::Left},  {"right turn button", 0, "TouchPanel/RightTurn", TurnsStates::Right},
      {"H", SDLK_h, nullptr, TurnsStates::Alarm}, {"left turn button", 0, "TouchPanel/LeftTurn", TurnsStates::Left},
      {"X", SDLK_x, nullptr, TurnsStates::Right}, {"hazard button", 0, "TouchPanel/Alarm", TurnsStates::Alarm}};
  for (const Signal& s : signals) {
    if (s.Key) {
      w.Tap(s.Key);
    } else {
      ASSERT_TRUE(w.events.ClickPath(s.Button)) << s.How;
    }
    EXPECT_EQ(user->CarLighting->CurrentTurnsState, s.State) << s.How;
  }

  // Reset: R and the reset button each reset the car once.
  int resets = 0;
  car->ResetVehicleAction.Add([&] { ++resets; });
  w.Tap(SDLK_r);
  EXPECT_EQ(resets, 1);
  ASSERT_TRUE(w.events.ClickPath("TouchPanel/Reset"));
  EXPECT_EQ(resets, 2);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Drivers, BoundCar,
                         ::testing::Values(DriverCase{"NoDriver", DriverKind::None, false},
                                           DriverCase{"PursuitLikeDriver", DriverKind::Base, false},
                                           DriverCase{"PositioningDriver", DriverKind::Positioning, true},
                                           DriverCase{"RaceDriver", DriverKind::Race, true},
                                           DriverCase{"SwitchedOffRaceDriver", DriverKind::SwitchedOffRace, false}),
                         [](const ::testing::TestParamInfo<DriverCase>& info) { return info.param.Name; });

TEST(UserInputTrailer, TheTrailerKeyAndButtonHitchAndReleaseTheTrailerInReach) {
  InputWorld w(/*mobile=*/true);
  w.Panel();
  // The pickup's tow ball is 2.75 m behind its root, the trailer's hitch 2.2 m ahead of its
  // root: placed 4.95 m behind the pickup, the trailer's hitch is at the ball.
  CarController* car = w.Car("templates/cars/Pickup.json");
  sk::Json trailer = {{"template", "templates/Trailer.json"}, {"position", {0.0, 0.04, -4.95}}};
  ASSERT_NE(sk::SceneLoader::Instantiate(trailer, "templates/Trailer.json"), nullptr);
  UserInput* user = w.Rig(car);
  w.Frames(5);
  ASSERT_TRUE(car->CanConnectTrailer());
  ASSERT_EQ(car->ConnectedTrailer(), nullptr);

  w.Tap(SDLK_t);
  EXPECT_NE(car->ConnectedTrailer(), nullptr) << "T hitches";
  w.Frames(3);
  ASSERT_TRUE(w.events.ClickPath("TouchPanel/Trailer"));
  EXPECT_EQ(car->ConnectedTrailer(), nullptr) << "the trailer button releases";
  w.Frames(3);
  ASSERT_TRUE(w.events.ClickPath("TouchPanel/Trailer"));
  EXPECT_NE(car->ConnectedTrailer(), nullptr) << "and hitches again";
  EXPECT_EQ(car->CarControl(), user);
}

TEST(UserInputCommands, WithoutACarTheCommandKeysDoNothingAndTheCameraHearsOfNoViewChange) {
  InputWorld w(/*mobile=*/true);
  MobileUI* panel = w.Panel();
  CarController* car = w.Car("templates/cars/SportsCar.json");
  UserInput* user = w.Rig(nullptr);
  int viewChanges = 0;
  user->OnChangeViewAction.Add([&] { ++viewChanges; });
  w.Frame();
  for (SDL_Keycode key : {SDLK_c, SDLK_r, SDLK_t, SDLK_LSHIFT, SDLK_l}) w.Tap(key);
  EXPECT_EQ(viewChanges, 0);
  EXPECT_FALSE(user->Car);
  EXPECT_FALSE(user->CarLighting);
  // Its touch buttons were bound to nothing: clicking them is harmless.
  for (const char* button : {"TouchPanel/Reset", "TouchPanel/Lights", "TouchPanel/Trailer"})
    EXPECT_TRUE(w.events.ClickPath(button)) << button;
  EXPECT_TRUE(panel->ResetCarButton->OnClick.Empty());

  // A rig bound to a car hears C.
  UserInput* bound = w.Rig(car);
  int boundChanges = 0;
  bound->OnChangeViewAction.Add([&] { ++boundChanges; });
  w.Frame();
  w.Tap(SDLK_c);
  EXPECT_EQ(boundChanges, 1);
  EXPECT_EQ(viewChanges, 0);
}

TEST(UserInputCommands, ADestroyedInputSaysSoAndLeavesTheTouchButtonsUnbound) {
  InputWorld w(/*mobile=*/true);
  MobileUI* panel = w.Panel();
  CarController* car = w.Car("templates/cars/SportsCar.json");
  UserInput* user = w.Rig(car);
  w.Frame();
  for (sk::Button* button :
       {static_cast<sk::Button*>(panel->ResetCarButton.Get()), panel->TrailerButton.Get(), panel->LightsButton.Get(),
        panel->LeftTurnButton.Get(), panel->RightTurnButton.Get(), panel->AlarmButton.Get()})
    EXPECT_EQ(button->OnClick.Count(), 1u) << button->GetGameObject().Name;
  int destroyed = 0;
  user->OnDestroyAction.Add([&] { ++destroyed; });
  sk::GameObject::Destroy(&user->GetGameObject());
  w.Frame();
  EXPECT_EQ(destroyed, 1);
  for (sk::Button* button :
       {static_cast<sk::Button*>(panel->ResetCarButton.Get()), panel->TrailerButton.Get(), panel->LightsButton.Get(),
        panel->LeftTurnButton.Get(), panel->RightTurnButton.Get(), panel->AlarmButton.Get()})
    EXPECT_TRUE(button->OnClick.Empty()) << button->GetGameObject().Name;
  // A click after the rig has gone reaches nothing.
  int resets = 0;
  car->ResetVehicleAction.Add([&] { ++resets; });
  EXPECT_TRUE(w.events.ClickPath("TouchPanel/Reset"));
  EXPECT_EQ(resets, 0);
}

}  // namespace
}  // namespace inputtest
