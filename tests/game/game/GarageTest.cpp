// The garage (Car_Select) on a small showroom built in code: stepping through the vehicles
// both ways, the buy panel and the select button by ownership, buying with coins, selecting,
// the saved car the garage cannot show, the free coins of a watched rewarded video, and the
// turning camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "engine/ads/AdNetwork.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "game/Car_Select.h"
#include "game/PlayerData.h"

namespace {

constexpr double Frame = 1.0 / 60.0;

class Garage : public ::testing::Test {
 protected:
  Garage() { Reset(); }
  ~Garage() override {
    AdsController::Verify_coins_var = 0;
    AdsController::adcounter = 0;
    sk::Store::Default().Open(":memory:");
  }

  // A garage of `prices.size()` vehicles (vehicle i with price prices[i] and stats 10 i, 20 i,
  // 30 i, 40 i), started by one frame.
  Car_Select* Build(const std::vector<int>& prices) {
    sk::GameObject* cameraObject = sk::GameObject::Create("MainCamera");
    cameraObject->Tag = "MainCamera";
    cameraObject->GetTransform().SetPosition(sk::Vec3(0.0f, 2.0f, -8.0f));
    camera = cameraObject->AddComponent<sk::Camera>();
    camera->FieldOfView = 55.0f;
    root = sk::GameObject::Create("VehicleRoot");
    garage = cameraObject->AddComponent<Car_Select>();
    for (size_t i = 0; i < prices.size(); ++i) {
      sk::GameObject* model = sk::GameObject::Create("Display_" + std::to_string(i));
      model->SetActive(false);
      const int n = static_cast<int>(i);
      garage->Car_templates.push_back(
          {model, prices[i], 10 * n, 20 * n, 30 * n, 40 * n, "Vehicle " + std::to_string(i)});
    }
    garage->vehicleRoot = &root->GetTransform();
    garage->Buy_Panel = sk::GameObject::Create("Buy_Panel");
    garage->Next_btn = sk::GameObject::Create("Next_btn");
    garage->MainMenu = sk::GameObject::Create("MainMenu");
    garage->LevelSelection = sk::GameObject::Create("LevelSelection");
    garage->Total_Coin = sk::GameObject::Create("Balance")->AddComponent<sk::Text>();
    garage->vehicle_cost = sk::GameObject::Create("Price")->AddComponent<sk::Text>();
    garage->SpecSpeed = sk::GameObject::Create("Speed")->AddComponent<sk::UIImage>();
    garage->SpecBreak = sk::GameObject::Create("Brake")->AddComponent<sk::UIImage>();
    garage->SpecEngine = sk::GameObject::Create("Engine")->AddComponent<sk::UIImage>();
    garage->SpecNitro = sk::GameObject::Create("Nitro")->AddComponent<sk::UIImage>();
    engine.Frame(Frame);
    return garage;
  }

  // A fresh installation and an empty garage scene, for the next case of a table.
  void Reset() {
    AdsController::Verify_coins_var = 0;
    sk::Store::Default().Open(":memory:");
    engine.ReplaceActiveScene(std::make_unique<sk::Scene>("garage", 0));
  }

  // Which model is active; -1 when none, -2 when several.
  int ShownModel() const {
    int shown = -1;
    for (int i = 0; i < garage->Count(); ++i)
      if (garage->Car_templates[i].vehicle->ActiveSelf()) shown = shown == -1 ? i : -2;
    return shown;
  }
  bool BuyPanelShown() const { return garage->Buy_Panel->ActiveSelf(); }
  bool SelectShown() const { return garage->Next_btn->ActiveSelf(); }

  sk::Engine engine;
  sk::Input& input = engine.AddModule<sk::Input>();
  Car_Select* garage = nullptr;
  sk::Camera* camera = nullptr;
  sk::GameObject* root = nullptr;
};

TEST_F(Garage, AFreshInstallationShowsTheStarterVehicleWithABalanceOfZero) {
  Build({0, 1000, 2000, 3000});
  EXPECT_EQ(garage->car_index, 0);
  EXPECT_EQ(ShownModel(), 0);
  EXPECT_EQ(garage->Total_Coin->GetText(), "0");
  EXPECT_FALSE(BuyPanelShown());
  EXPECT_TRUE(SelectShown());
  EXPECT_TRUE(garage->MainMenu->ActiveSelf());
  EXPECT_FALSE(garage->LevelSelection->ActiveSelf());
}

// Stepping through four vehicles (vehicle 2 owned) and through a garage of one: the shown model,
// the index, and the buy panel or select button after each step. The starter vehicle is never
// for sale, also when a wrap lands on it.
TEST_F(Garage, SteppingWrapsBothWaysAndShowsTheBuyPanelOnlyForVehiclesNotOwned) {
  struct Step {
    bool Next;  // Next_Vehicle, else Pre_Vehicle
    int Index;
    bool BuyPanel;
    const char* Price;  // shown on the buy panel
  };
  struct Case {
    const char* Name;
    std::vector<int> Prices;
    std::vector<Step> Steps;
  };
  const Case cases[] = {
      {"four vehicles",
       {0, 1000, 2000, 3000},
       {{false, 3, true, "3000"},
        {true, 0, false, nullptr},
        {true, 1, true, "1000"},
        {true, 2, false, nullptr},
        {true, 3, true, "3000"},
        {true, 0, false, nullptr},
        {false, 3, true, "3000"},
        {false, 2, false, nullptr}}},
      {"one vehicle", {0}, {{true, 0, false, nullptr}, {false, 0, false, nullptr}, {false, 0, false, nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PlayerData::SetVehiclePurchased(2, true);
    Build(c.Prices);
    for (size_t s = 0; s < c.Steps.size(); ++s) {
      const Step& step = c.Steps[s];
      if (step.Next)
        garage->Next_Vehicle();
      else
        garage->Pre_Vehicle();
      SCOPED_TRACE("step " + std::to_string(s));
      EXPECT_EQ(garage->car_index, step.Index);
      EXPECT_EQ(ShownModel(), step.Index);
      EXPECT_EQ(BuyPanelShown(), step.BuyPanel);
      EXPECT_EQ(SelectShown(), !step.BuyPanel);
      if (step.Price) EXPECT_EQ(garage->vehicle_cost->GetText(), step.Price);
      EXPECT_FLOAT_EQ(garage->SpecNitro->FillAmount, 0.4f * static_cast<float>(step.Index));
    }
    Reset();
  }
}

TEST_F(Garage, BuyingNeedsABalanceOfAtLeastThePrice) {
  struct Case {
    int Balance;
    bool Bought;
    int BalanceAfter;
  };
  for (const Case& c : {Case{999, false, 999}, Case{1000, true, 0}, Case{3000, true, 2000}}) {
    SCOPED_TRACE(c.Balance);
    PlayerData::SetTotalCoin(c.Balance);
    Build({0, 1000});
    garage->Next_Vehicle();
    ASSERT_TRUE(BuyPanelShown());
    garage->Buy_Vehicle();
    engine.Frame(Frame);
    EXPECT_EQ(PlayerData::TotalCoin(), c.BalanceAfter);
    EXPECT_EQ(garage->Total_Coin->GetText(), std::to_string(c.BalanceAfter)) << "the read-out follows the store";
    EXPECT_EQ(PlayerData::IsVehiclePurchased(1), c.Bought);
    EXPECT_EQ(PlayerData::CurrentCar(), c.Bought ? 1 : 0);
    EXPECT_EQ(BuyPanelShown(), !c.Bought);
    EXPECT_EQ(SelectShown(), c.Bought);
    Reset();
  }
}

TEST_F(Garage, TheLastVehicleReachedByNextStepsIsBoughtAndSelected) {
  PlayerData::SetTotalCoin(5000);
  Build({0, 1000, 2000, 3000});
  for (int i = 0; i < 3; ++i) garage->Next_Vehicle();
  ASSERT_EQ(garage->car_index, 3);
  garage->Buy_Vehicle();
  EXPECT_EQ(PlayerData::TotalCoin(), 2000);
  EXPECT_TRUE(PlayerData::IsVehiclePurchased(3));
  PlayerData::SetCurrentCar(0);
  garage->Select_Car();
  EXPECT_EQ(PlayerData::CurrentCar(), 3);
  EXPECT_FLOAT_EQ(garage->SpecSpeed->FillAmount, 0.3f);
  EXPECT_FLOAT_EQ(garage->SpecEngine->FillAmount, 0.9f);
}

TEST_F(Garage, SelectingTheStarterVehicleRecordsItAsOwned) {
  Build({0, 1000});
  ASSERT_FALSE(PlayerData::IsVehiclePurchased(0));
  garage->Select_Car();
  EXPECT_TRUE(PlayerData::IsVehiclePurchased(0));
  EXPECT_EQ(PlayerData::CurrentCar(), 0);
}

TEST_F(Garage, ASavedCarTheGarageDoesNotHaveShowsTheStarterVehicleWithAWarning) {
  for (int saved : {4, 12, -1}) {
    SCOPED_TRACE(saved);
    PlayerData::SetCurrentCar(saved);
    sk::LogCapture capture;
    Build({0, 1000, 2000, 3000});
    EXPECT_EQ(garage->car_index, 0);
    EXPECT_EQ(ShownModel(), 0);
    EXPECT_TRUE(capture.Contains("is not among the 4 vehicles of the garage"));
    EXPECT_EQ(PlayerData::CurrentCar(), saved) << "the store is left as it is until the player chooses";
    Reset();
  }
}

TEST_F(Garage, LevelMenuAndBackSwitchThePanels) {
  Build({0});
  garage->LvlSel();
  EXPECT_FALSE(garage->MainMenu->ActiveSelf());
  EXPECT_TRUE(garage->LevelSelection->ActiveSelf());
  garage->LvlSelBack();
  EXPECT_TRUE(garage->MainMenu->ActiveSelf());
  EXPECT_FALSE(garage->LevelSelection->ActiveSelf());
}

// The coin grant happens in the garage scene only: elsewhere the flag waits.
TEST_F(Garage, TheFreeCoinsAreGrantedOnlyInTheGarageScene) {
  struct Case {
    int BuildIndex;
    int Coins;
    int FlagAfter;
  };
  for (const Case& c : {Case{0, 600, 0}, Case{3, 100, 1}}) {
    SCOPED_TRACE(c.BuildIndex);
    engine.ReplaceActiveScene(std::make_unique<sk::Scene>("scene", c.BuildIndex));
    PlayerData::SetTotalCoin(100);
    Build({0});
    AdsController::Verify_coins_var = 1;
    engine.Frame(Frame);
    engine.Frame(Frame);
    EXPECT_EQ(PlayerData::TotalCoin(), c.Coins);
    EXPECT_EQ(AdsController::Verify_coins_var, c.FlagAfter);
    Reset();
  }
}

// The free-coins button plays a rewarded video through the advert controller; watched to the
// end (a headless showing plays to its end by itself) it brings 500 coins.
TEST_F(Garage, AWatchedRewardedVideoBringsFiveHundredCoins) {
  engine.AddModule<sk::AdNetwork>();
  sk::GameObject::Create("AdsController")->AddComponent<AdsController>()->androidRewarededId =
      "1000000000000001/2000000002";
  Build({0});
  garage->Free_coins();  // before a video has loaded: nothing happens
  EXPECT_EQ(AdsController::Verify_coins_var, 0);
  AdsController* ads = AdsController::instance.Get();
  ASSERT_NE(ads, nullptr);
  for (int i = 0; i < 60 * 20 && !ads->IsRewardedBasedVideoLoaded(); ++i) engine.Frame(Frame);
  ASSERT_TRUE(ads->IsRewardedBasedVideoLoaded()) << "the garage asks for the first video at its start";
  garage->Free_coins();
  for (int i = 0; i < 60 * 120 && PlayerData::TotalCoin() == 0; ++i) engine.Frame(Frame);
  EXPECT_EQ(PlayerData::TotalCoin(), Car_Select::FreeCoinsReward);
  EXPECT_EQ(AdsController::Verify_coins_var, 0);
}

// No finger: the camera settles at cameraRotateSpeed × 0.02 degrees a frame and the view
// widens to 60°. One finger moving 30 px a frame: the turn eases toward 2 px (the clamp) × 5 =
// 10° a frame and the view narrows toward 50°.
TEST_F(Garage, TheCameraTurnsSlowlyAtRestAndFasterUnderADraggingFinger) {
  Build({0});
  for (int i = 0; i < 600; ++i) engine.Frame(Frame);
  EXPECT_NEAR(garage->x, 0.1f, 1e-4f);
  EXPECT_NEAR(camera->FieldOfView, 60.0f, 0.01f);
  const sk::Vec3 before = garage->GetTransform().Position() - root->GetTransform().Position();
  engine.Frame(Frame);
  const sk::Vec3 after = garage->GetTransform().Position() - root->GetTransform().Position();
  const float turned = glm::degrees(std::atan2(after.x, after.z) - std::atan2(before.x, before.z));
  EXPECT_NEAR(std::abs(turned), 0.1f, 1e-3f) << "the turn is per frame, about the world's up axis";
  EXPECT_NEAR(glm::length(after), glm::length(before), 1e-4f) << "the camera circles the vehicle";

  input.InjectTouch(1, sk::TouchPhase::Began, 400, 300);
  engine.Frame(Frame);
  for (int i = 0; i < 120; ++i) {
    input.InjectTouch(1, sk::TouchPhase::Moved, 400 + 30.0f * static_cast<float>(i + 1), 300);
    engine.Frame(Frame);
  }
  EXPECT_NEAR(garage->x, 10.0f, 0.2f);
  EXPECT_LT(camera->FieldOfView, 54.0f);
  EXPECT_GE(camera->FieldOfView, 50.0f);
  // A finger that stays: turn and view stay as they are.
  const float turn = garage->x, view = camera->FieldOfView;
  input.InjectTouch(1, sk::TouchPhase::Stationary, 400 + 30.0f * 120, 300);
  engine.Frame(Frame);
  EXPECT_FLOAT_EQ(garage->x, turn);
  EXPECT_FLOAT_EQ(camera->FieldOfView, view);
}

}  // namespace
