// The delivery level's two pieces: the goal that opens only to a car towing the trailer
// (DeliveryGoal), and the autopilot that hitches the trailer its car starts beside.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/AIPath.h"
#include "ai/RaceAIConfigAsset.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/store/Store.h"
#include "game/Autopilot.h"
#include "game/DeliveryGoal.h"
#include "game/On_trigger_collision.h"
#include "game/PlayerData.h"
#include "game/vehicle/TowingTestSupport.h"

namespace {

class DeliveryTest : public ::testing::Test {
 protected:
  DeliveryTest() {
    sk::Store::Default().Open(":memory:");
    sk::GameObject* object = sk::SceneLoader::Instantiate(towing::CarJson("Car_0"), "tow car");
    car = object->GetComponent<CarController>();
    driver = object->AddComponent<towing::TowDriver>();
    car->SetCarControl(driver);
    trailer = scene.TrailerBehind(*car);
  }
  ~DeliveryTest() override { sk::Store::Default().Open(":memory:"); }

  // The goal 40 m ahead across the road: its approach trigger 10 m before its solid body, as a
  // level's goal has them, and a boom as its closed sign.
  void AddGoal(bool withTrailer = true) {
    goalObject = sk::GameObject::Create("Goal");
    goalObject->GetTransform().SetPosition(sk::Vec3(0.0f, 0.0f, 40.0f));
    auto* approach = goalObject->AddComponent<sk::BoxCollider>();
    approach->SetIsTrigger(true);
    approach->SetCenter(sk::Vec3(0.0f, 2.0f, -10.0f));
    approach->SetSize(sk::Vec3(14.0f, 4.0f, 6.0f));
    auto* body = goalObject->AddComponent<sk::BoxCollider>();
    body->SetCenter(sk::Vec3(0.0f, 0.9f, 0.0f));
    body->SetSize(sk::Vec3(13.5f, 1.8f, 1.0f));
    goalObject->AddComponent<On_trigger_collision>();
    sign = sk::GameObject::Create("Boom");
    delivery = sk::GameObject::Create("Delivery")->AddComponent<DeliveryGoal>();
    delivery->Goal = goalObject;
    delivery->ClosedSign = sign;
    if (withTrailer) delivery->Trailer = trailer;
  }
  bool GoalCollidersOn() const {
    for (sk::BoxCollider* box : goalObject->GetComponents<sk::BoxCollider>())
      if (!box->Enabled()) return false;
    return true;
  }
  // A straight route north from the car, the scene's first AI path.
  void AddRoute() {
    sk::GameObject* object = sk::GameObject::Create("Route");
    object->SetActive(false);
    auto* path = object->AddComponent<AIPath>();
    path->AIConfigAsset = sk::AssetRef<BaseAIConfigAsset>(std::make_shared<RaceAIConfigAsset>());
    for (int i = 0; i <= 12; ++i) {
      sk::GameObject* point = sk::GameObject::Create("WP_" + std::to_string(i), &object->GetTransform());
      point->GetTransform().SetPosition(sk::Vec3(0.0f, 0.0f, 5.0f + 15.0f * i));
      path->Waypoints.emplace_back(&point->GetTransform(), 2.0f, 2.0f, 10.0f);
    }
    object->SetActive(true);
  }

  sk::LogCapture capture;
  towing::TowingScene scene;
  CarController* car = nullptr;
  towing::TowDriver* driver = nullptr;
  TrailerController* trailer = nullptr;
  sk::GameObject* goalObject = nullptr;
  sk::GameObject* sign = nullptr;
  DeliveryGoal* delivery = nullptr;
};

// --- the goal ----------------------------------------------------------------------------------

// Driving at the goal: without the trailer the car passes the shut goal and nothing is won;
// with it hitched the goal is open and the car's arrival counts the win.
struct ArrivalCase {
  const char* Name;
  bool Hitched;
  int Wins;
};

class DeliveryArrivalTest : public DeliveryTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(DeliveryArrivalTest, OnlyACarTowingTheTrailerWinsAtTheDepot) {
  const ArrivalCase& c = GetParam();
  AddGoal();
  scene.Steps(2);
  EXPECT_FALSE(delivery->IsOpen());
  EXPECT_FALSE(GoalCollidersOn());
  EXPECT_TRUE(sign->ActiveSelf());
  if (c.Hitched) {
    car->TryConnectDisconnectTrailer();
    ASSERT_EQ(car->ConnectedTrailer(), trailer);
    scene.Steps(1);
    EXPECT_TRUE(delivery->IsOpen());
    EXPECT_TRUE(GoalCollidersOn());
    EXPECT_FALSE(sign->ActiveSelf());
  }
  driver->Throttle = 0.6f;
  scene.Seconds(12.0);
  EXPECT_GT(car->GetGameObject().GetTransform().Position().z, 30.0f) << "the car got to the goal";
  EXPECT_EQ(PlayerData::CurrentLevelNumber(), c.Wins);
  EXPECT_EQ(delivery->IsReached(), c.Wins > 0);
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Arrivals, DeliveryArrivalTest,
                         ::testing::Values(ArrivalCase{"Alone", false, 0}, ArrivalCase{"WithTheTrailer", true, 1}),
                         [](const ::testing::TestParamInfo<ArrivalCase>& info) { return info.param.Name; });

TEST_F(DeliveryTest, ReleasingTheTrailerShutsTheGoalAgainUntilTheGoalIsReached) {
  AddGoal();
  scene.Steps(2);
  car->TryConnectDisconnectTrailer();
  scene.Steps(1);
  ASSERT_TRUE(delivery->IsOpen());
  car->TryConnectDisconnectTrailer();  // released on the way
  scene.Steps(1);
  EXPECT_FALSE(delivery->IsOpen());
  EXPECT_FALSE(GoalCollidersOn());
  EXPECT_TRUE(sign->ActiveSelf());

  // Hitched again, the approach is entered (the goal switches its first box off); a release now
  // leaves the finish under way alone.
  car->TryConnectDisconnectTrailer();
  scene.Steps(1);
  ASSERT_TRUE(delivery->IsOpen());
  goalObject->GetComponent<sk::BoxCollider>()->SetEnabled(false);
  scene.Steps(1);
  EXPECT_TRUE(delivery->IsReached());
  car->TryConnectDisconnectTrailer();
  scene.Steps(2);
  EXPECT_TRUE(delivery->IsOpen());
  EXPECT_TRUE(goalObject->GetComponents<sk::BoxCollider>()[1]->Enabled()) << "the solid body still takes the win";
  EXPECT_FALSE(sign->ActiveSelf());
}

TEST_F(DeliveryTest, WithoutATrailerTheGoalSaysSoAndStaysAnOrdinaryGoal) {
  AddGoal(false);
  scene.Steps(2);
  EXPECT_TRUE(delivery->IsOpen());
  EXPECT_TRUE(GoalCollidersOn());
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(capture.Errors().front(), "[Delivery] DeliveryGoal without a trailer: the goal stays open");
}

// --- the autopilot -----------------------------------------------------------------------------

TEST_F(DeliveryTest, TheAutopilotHitchesTheTrailerItStartsBesideAndTowsItAlongTheRoute) {
  AddRoute();
  auto* autopilot = sk::GameObject::Create("Autopilot")->AddComponent<Autopilot>();
  scene.Seconds(0.5);
  ASSERT_EQ(car->ConnectedTrailer(), trailer);
  EXPECT_EQ(trailer->ConnectedToCar.Get(), car);
  EXPECT_EQ(autopilot->Car.Get(), car);
  // Pressing the hitch again would release it: the autopilot leaves a towed trailer hitched.
  scene.Seconds(10.0);
  EXPECT_EQ(car->ConnectedTrailer(), trailer);
  const float carZ = car->GetGameObject().GetTransform().Position().z;
  EXPECT_GT(carZ, 40.0f) << "the car drove its route";
  EXPECT_LT(towing::Gap(*car, *trailer), 0.2f) << "the trailer came along on the hitch";
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

TEST_F(DeliveryTest, TheAutopilotLeavesATrailerOutOfReachWhereItStands) {
  trailer->GetGameObject().GetTransform().SetPosition(sk::Vec3(8.0f, 0.0f, -3.0f));
  AddRoute();
  sk::GameObject::Create("Autopilot")->AddComponent<Autopilot>();
  scene.Seconds(4.0);
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_EQ(trailer->ConnectedToCar.Get(), nullptr);
  EXPECT_GT(car->GetGameObject().GetTransform().Position().z, 10.0f);
}

}  // namespace
