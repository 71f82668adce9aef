// The brake and reverse lights follow the car they sit on, and a hitched trailer's with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/vehicle/TowingTestSupport.h"

namespace towing {
namespace {

std::vector<bool> States(const std::vector<sk::Ref<LightObject>>& group) {
  std::vector<bool> states;
  for (const auto& light : group) states.push_back(light->LightIsOn());
  return states;
}

class CarLightsTest : public ::testing::Test {
 protected:
  // A car with a hitched trailer (slack pulled in); manual: the gearbox only shifts on command.
  void Build(bool manual) {
    car = scene.Car(sk::Vec3(0.0f), [manual](sk::Json& d) {
      if (manual) d["components"][1]["Gearbox"] = {{"AutomaticGearBox", false}};
    });
    trailer = scene.TrailerBehind(*car, 0.05f);
    scene.Steps(2);
    car->TryConnectDisconnectTrailer();
    scene.Seconds(1.0);
    carLights = car->GetComponent<CarLighting>();
    trailerLights = trailer->CarLighting.Get();
  }
  std::vector<bool> BrakeLights() const {
    std::vector<bool> all = States(carLights->BrakeLights);
    for (bool on : States(trailerLights->BrakeLights)) all.push_back(on);
    return all;
  }
  std::vector<bool> ReverseLights() const {
    std::vector<bool> all = States(carLights->ReverseLights);
    for (bool on : States(trailerLights->ReverseLights)) all.push_back(on);
    return all;
  }

  TowingScene scene;
  CarController* car = nullptr;
  TrailerController* trailer = nullptr;
  CarLighting* carLights = nullptr;
  CarLighting* trailerLights = nullptr;
};

const std::vector<bool> AllOn(4, true), AllOff(4, false);
const std::vector<bool> ReverseOn(2, true), ReverseOff(2, false);

// The lighting reads the brake in its frame step, after the physics steps of the frame.
TEST_F(CarLightsTest, BrakeLightsComeOnAtTheFrameAfterTheCarBrakesAndGoOffWithTheBrake) {
  Build(true);
  ASSERT_EQ(carLights->Car(), car);
  EXPECT_EQ(trailerLights->Car(), nullptr);
  EXPECT_EQ(BrakeLights(), AllOff);

  scene.Driver->Brake = 1.0f;
  scene.Steps(1);
  EXPECT_FLOAT_EQ(car->CurrentBrake, 1.0f);
  EXPECT_TRUE(carLights->InBrake);
  EXPECT_EQ(BrakeLights(), AllOn);
  scene.Seconds(1.0);
  EXPECT_EQ(BrakeLights(), AllOn);

  scene.Driver->Brake = 0.3f;  // any brake at all keeps them lit
  scene.Steps(1);
  EXPECT_EQ(BrakeLights(), AllOn);

  scene.Driver->Brake = 0.0f;
  scene.Steps(1);
  EXPECT_FLOAT_EQ(car->CurrentBrake, 0.0f);
  EXPECT_FALSE(carLights->InBrake);
  EXPECT_EQ(BrakeLights(), AllOff);
}

// Gears in the order a driver shifts them, and whether the reverse lights (car and trailer)
// are lit after each.
TEST_F(CarLightsTest, ReverseLightsAreLitExactlyWhileAReverseGearIsIn) {
  Build(true);
  struct Shift {
    bool Up;
    int Gear;
    bool Lit;
  };
  const std::vector<Shift> shifts{{false, -1, true}, {true, 0, false},  {true, 1, false},  {true, 2, false},
                                  {false, 1, false}, {false, 0, false}, {false, -1, true}, {true, 0, false}};
  EXPECT_EQ(ReverseLights(), ReverseOff);
  for (const Shift& shift : shifts) {
    if (shift.Up)
      car->NextGear();
    else
      car->PrevGear();
    scene.Seconds(0.4);
    ASSERT_EQ(car->CurrentGear(), shift.Gear);
    EXPECT_EQ(ReverseLights(), shift.Lit ? ReverseOn : ReverseOff) << "in gear " << shift.Gear;
  }
}

// With the automatic gearbox: braking from speed lights the brake lights; held at a standstill
// the brake pedal engages reverse, which lights the reverse lights while the brake lights go off
// (the pedal now drives backwards); released, the box drops to neutral and the reverse lights go
// off.
TEST_F(CarLightsTest, TheAutomaticGearboxTakesTheLightsFromBrakingToReversing) {
  Build(false);
  scene.Driver->Throttle = 0.5f;
  scene.Seconds(3.0);
  ASSERT_GT(car->CurrentSpeed(), 3.0f);
  EXPECT_EQ(BrakeLights(), AllOff);

  scene.Driver->Throttle = 0.0f;
  scene.Driver->Brake = 1.0f;
  scene.Steps(1);
  EXPECT_EQ(BrakeLights(), AllOn);
  EXPECT_EQ(ReverseLights(), ReverseOff);
  for (int i = 0; i < 500 && car->CurrentGear() >= 0; ++i) scene.Steps(1);
  ASSERT_EQ(car->CurrentGear(), -1);
  scene.Steps(1);
  EXPECT_EQ(ReverseLights(), ReverseOn);
  EXPECT_EQ(BrakeLights(), AllOff);

  scene.Driver->Brake = 0.0f;
  for (int i = 0; i < 500 && car->CurrentGear() != 0; ++i) scene.Steps(1);
  ASSERT_EQ(car->CurrentGear(), 0);
  EXPECT_EQ(ReverseLights(), ReverseOff);
}

TEST_F(CarLightsTest, ALightingGivenAnotherCarFollowsThatOneOnly) {
  Build(true);
  CarController* other = scene.Car(sk::Vec3(10.0f, 0.0f, 0.0f), [](sk::Json& d) {
    d["components"][1]["Gearbox"] = {{"AutomaticGearBox", false}};
  });
  scene.Steps(1);
  car->PrevGear();
  scene.Seconds(0.3);
  ASSERT_EQ(States(carLights->ReverseLights), std::vector<bool>{true});

  carLights->SetCar(other);  // the reverse lights go off with the old car
  EXPECT_EQ(States(carLights->ReverseLights), std::vector<bool>{false});
  car->NextGear();
  scene.Seconds(0.3);
  car->PrevGear();
  scene.Seconds(0.3);
  EXPECT_EQ(States(carLights->ReverseLights), std::vector<bool>{false});
  other->PrevGear();
  scene.Seconds(0.3);
  EXPECT_EQ(States(carLights->ReverseLights), std::vector<bool>{true});
}

TEST_F(CarLightsTest, ALightingRemovedFromTheCarStopsListeningToItsGears) {
  Build(true);
  const size_t listeners = car->OnChangeGearAction.Count();
  sk::GameObject::Destroy(carLights);
  scene.Steps(1);
  EXPECT_EQ(car->GetComponent<CarLighting>(), nullptr);
  EXPECT_EQ(car->OnChangeGearAction.Count(), listeners - 1);
  car->PrevGear();  // raises the gear event with nobody left behind it
  scene.Seconds(0.3);
  EXPECT_EQ(car->CurrentGear(), -1);
}

}  // namespace
}  // namespace towing
