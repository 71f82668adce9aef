// The night level's head lights: every car gets its main lights on as it appears, once, so the
// driver's light button still switches them off.
#include <gtest/gtest.h>

#include "damage/CarLighting.h"
#include "damage/LightObject.h"
#include "game/HeadLightsOn.h"
#include "game/vehicle/TowingTestSupport.h"

namespace {

bool HeadLightsLit(const CarLighting& lighting) {
  if (lighting.MainLights.empty()) return false;
  for (const auto& light : lighting.MainLights)
    if (!light || !light->LightIsOn()) return false;
  return true;
}

TEST(HeadLightsOnTest, EveryCarLightsUpAsItAppearsAndTheButtonStillSwitchesThemOff) {
  towing::TowingScene scene;
  CarController* car = scene.Car(sk::Vec3(0.0f));
  CarLighting* first = car->GetGameObject().GetComponent<CarLighting>();
  TrailerController* trailer = scene.TrailerBehind(*car);
  sk::GameObject::Create("NightLights")->AddComponent<HeadLightsOn>();
  scene.Seconds(0.5);
  ASSERT_NE(first->Car(), nullptr);
  EXPECT_TRUE(first->MainLightsIsOn);
  EXPECT_TRUE(HeadLightsLit(*first));
  // The free trailer's lights are the towing car's business.
  EXPECT_FALSE(trailer->GetGameObject().GetComponent<CarLighting>()->MainLightsIsOn);

  first->SwitchMainLights();  // the driver turns them off
  scene.Seconds(1.0);
  EXPECT_FALSE(first->MainLightsIsOn);
  EXPECT_FALSE(HeadLightsLit(*first));

  // A car that appears later (a rebuilt or changed car) gets its lights too.
  CarLighting* second = scene.Car(sk::Vec3(10.0f, 0.0f, 0.0f))->GetGameObject().GetComponent<CarLighting>();
  scene.Seconds(0.5);
  EXPECT_TRUE(second->MainLightsIsOn);
  EXPECT_TRUE(HeadLightsLit(*second));
  EXPECT_FALSE(first->MainLightsIsOn);
}

}  // namespace
