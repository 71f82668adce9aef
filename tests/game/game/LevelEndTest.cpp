// The end of a level: the vehicle offered (the claim rule) and its claim, the goal that counts
// one win and swaps the driven car for its display copy, the crash check's three causes, and
// the coins that pay 50 each as they land on the counter.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Store.h"
#include "game/CarClaim.h"
#include "game/CollectingEffectController.h"
#include "game/HealthScript.h"
#include "game/ItemDisplayer.h"
#include "game/On_trigger_collision.h"
#include "game/PlayerData.h"

namespace {

// One engine frame in seconds; the waits and tolerances of these tests are counted in it.
constexpr double Step = 1.0 / 60.0;

class LevelEndTest : public ::testing::Test {
 protected:
  // The default store outlives a single test, so it is reopened empty before and after each one.
  // The destructor body runs before the members are destroyed, so the engine still exists at that
  // point.
  LevelEndTest() { sk::Store::Default().Open(":memory:"); }
  ~LevelEndTest() override { sk::Store::Default().Open(":memory:"); }
  void Seconds(double seconds) {
    // Adding 0.5 rounds to the nearest whole frame. Without it a quotient just under 30 for half a
    // second would be cut to 29 frames.
    for (int i = 0; i < static_cast<int>(seconds / Step + 0.5); ++i) engine.Frame(Step);
  }
  // Integers become text so that one map can hold both kinds of value, and the map sorts by key,
  // so two snapshots compare equal whatever order the store lists its entries in.
  std::map<std::string, std::string> SavedValues() const {
    std::map<std::string, std::string> values;
    for (const auto& entry : sk::Store::Default().All())
      values[entry.Key] = entry.Kind == sk::Store::ValueKind::Int ? std::to_string(entry.IntValue) : entry.TextValue;
    return values;
  }

  // Members are built in this order and destroyed in reverse. The capture comes first so that it
  // spans the engine's whole life, and the engine must precede the two modules because their
  // references come from it.
  sk::LogCapture capture;
  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
  sk::SceneManager& scenes = engine.AddModule<sk::SceneManager>();
};

// --- the claim rule ---------------------------------------------------------------------------

struct OfferCase {
  const char* Name;
  // Vehicle indices recorded as purchased before the offer is chosen.
  std::set<int> Owned;
  int Driving;
  int Offered;
  // The indices still owned after choosing. Choosing can itself write to the store: with all five
  // owned and 2 driven, only 0 stays owned.
  std::set<int> OwnedAfter;
};

TEST_F(LevelEndTest, TheOfferIsTheFirstVehicleNotOwnedAndAFullGarageStartsAgain) {
  const std::vector<OfferCase> cases = {
      {"owned 0 1, driving 1", {0, 1}, 1, 2, {0, 1}},
      {"all owned, driving 2", {0, 1, 2, 3, 4}, 2, 4, {0}},
      {"all owned, driving 4", {0, 1, 2, 3, 4}, 4, 0, {0, 1, 2, 3, 4}},
      {"vehicle 0 never recorded", {1, 2}, 1, 0, {1, 2}},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case needs its own store: the third leaves all five vehicles owned, while the fourth
    // depends on vehicle 0 being unrecorded.
    sk::Store::Default().Open(":memory:");
    for (int k : c.Owned) PlayerData::SetVehiclePurchased(k, true);
    PlayerData::SetCurrentCar(c.Driving);
    int counter = 0;
    EXPECT_EQ(CarClaim::ChooseOffer(5, counter), c.Offered);
    // Reading back all five indices as a set catches a purchase wrongly added as well as one
    // wrongly cleared.
    std::set<int> owned;
    for (int k = 0; k < 5; ++k)
      if (PlayerData::IsVehiclePurchased(k)) owned.insert(k);
    EXPECT_EQ(owned, c.OwnedAfter);
  }
  // Claiming the offer of the first case stores it as driven and owned.
  sk::Store::Default().Open(":memory:");
  PlayerData::SetVehiclePurchased(1, true);
  EXPECT_EQ(CarClaim::Claim(2, 5, "Goal"), 2);
  EXPECT_EQ(PlayerData::CurrentCar(), 2);
  EXPECT_TRUE(PlayerData::IsVehiclePurchased(2));
}

TEST_F(LevelEndTest, NothingOfferedClaimsTheLastVehicleAndAnEmptyListWritesNothing) {
  // With five vehicles the valid indices are 0 to 4, so an offer of 5 is one past the end and the
  // claim falls back to 4.
  EXPECT_EQ(CarClaim::Claim(5, 5, "Goal"), 4);
  EXPECT_EQ(PlayerData::CurrentCar(), 4);
  // The claim above has stored values, so the store is emptied again; otherwise the check that
  // nothing was written could not hold.
  sk::Store::Default().Open(":memory:");
  EXPECT_EQ(CarClaim::Claim(0, 0, "Goal"), -1);
  EXPECT_TRUE(sk::Store::Default().All().empty()) << "no key with index -1";
  EXPECT_TRUE(capture.Contains("no vehicle to claim"));
}

// --- the goal -------------------------------------------------------------------------------

class GoalTest : public LevelEndTest {
 protected:
  GoalTest() {
    std::vector<sk::SceneManager::Entry> list;
    // All twelve entries share one empty scene file, since only the build index matters here.
    for (int i = 0; i <= 11; ++i) list.push_back({"scene_" + std::to_string(i), "scenes/90_empty_test.json"});
    scenes.SetBuildList(list);
    // The scene is loaded before any object is made, because a later load would replace them.
    // Index 3 is also what makes 4 the next level.
    EXPECT_TRUE(scenes.LoadSceneNow(3));
    // Two cars stand active: the player changed car, and the one left behind is still there.
    for (int k : {0, 1}) {
      cars.push_back(sk::GameObject::Create("Car_" + std::to_string(k)));
      fakes.push_back(sk::GameObject::Create("Fake_Car_" + std::to_string(k)));
      fakes.back()->SetActive(false);
    }
    // Nothing stores a current car in this fixture, so this rig, named after Car_1, is what marks
    // the second car as the driven one.
    sk::GameObject* rig = sk::GameObject::Create("PlayerController_Car_1");
    panel = sk::GameObject::Create("GamePanelUI");
    panel->GetTransform().SetParent(&rig->GetTransform());
    controls = sk::GameObject::Create("Controls");
    sk::GameObject* object = sk::GameObject::Create("Goal");
    // Centred on the origin and 1 high, the goal has its top face at y = 0.5.
    object->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(20.0f, 1.0f, 20.0f));
    goal = object->AddComponent<On_trigger_collision>();
    goal->car_Claim = {sk::TemplateRef<>("templates/none.json"), sk::TemplateRef<>("templates/none.json")};
    for (sk::GameObject* fake : fakes) goal->car_Fakes.emplace_back(fake);
    goal->Controls_Panel = controls;
    // Gives the goal a frame to start before any body can reach it.
    engine.Frame(Step);
  }
  // Unit boxes start at x = -6, -2, 2 and so on, 3 apart face to face, so they never touch each
  // other. Their undersides are at y = 0.7, a drop of 0.2 onto the goal. Up to four lie fully over
  // its 20 wide surface.
  void Drop(int count) {
    for (int k = 0; k < count; ++k) {
      sk::GameObject* body = sk::GameObject::Create("Body_" + std::to_string(k));
      body->GetTransform().SetPosition(sk::Vec3(-6.0f + 4.0f * k, 1.2f, 0.0f));
      body->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(1.0f));
      body->AddComponent<sk::Rigidbody>();
    }
  }

  // The two lists run parallel: fakes[k] is the display copy of cars[k]. The scene owns the
  // objects, so these pointers must not be used once another scene has been loaded.
  std::vector<sk::GameObject*> cars, fakes;
  sk::GameObject* panel = nullptr;
  sk::GameObject* controls = nullptr;
  On_trigger_collision* goal = nullptr;
};

// Any body reaching the goal (an AI car first, or three crates at once) wins the level once; the
// car the player drives is the one replaced, the car left behind stays.
TEST_F(GoalTest, AWinIsCountedOnceAndOnlyTheDrivenCarIsReplaced) {
  // Starting from 4, three bodies landing together must give 5; counting each body would give 7.
  PlayerData::SetCurrentLevelNumber(4);
  Drop(3);
  Seconds(1.0);
  EXPECT_EQ(PlayerData::CurrentLevelNumber(), 5);
  EXPECT_EQ(goal->stop_level_inc, 1);
  EXPECT_FALSE(cars[1]->ActiveSelf()) << "the driven car";
  EXPECT_TRUE(fakes[1]->ActiveSelf());
  EXPECT_TRUE(cars[0]->ActiveSelf()) << "the car left behind";
  EXPECT_FALSE(fakes[0]->ActiveSelf());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(controls->ActiveSelf());
  // Keeps the bodies lying on the goal well past the win, to show that no later contact counts
  // again.
  Seconds(6.0);
  EXPECT_EQ(PlayerData::CurrentLevelNumber(), 5);
}

TEST_F(GoalTest, GoingOnWithoutTheCarChangesNoSavedValueAndLoadsTheNextLevel) {
  Drop(1);
  Seconds(1.0);
  // Taken after the win has been stored, so the comparison covers only what LossIt and the load
  // do.
  const auto before = SavedValues();
  goal->LossIt();
  // The 2 s wait, the 0.6 s before the load, and 0.2 s (12 frames) of slack for the switch.
  Seconds(2.0 + 0.6 + 0.2);
  EXPECT_EQ(scenes.ActiveIndex(), 4);
  EXPECT_EQ(SavedValues(), before);
}

// --- the crash check ------------------------------------------------------------------------

struct CrashCase {
  const char* Name;
  float Health;
  // Degrees about the z axis. 354 is a tilt of 6 degrees to the other side and fires, while 356, a
  // tilt of 4, does not.
  float Roll;
  int Speed;
  double ShownAfter;  // seconds until the panels show; < 0: never
  std::string HealthText;
};

TEST_F(LevelEndTest, TheCrashCheckFiresOnLowHealthAndOnARollAtStandstill) {
  // 0.605 behaves like 0.60 both in the text and in firing, while 0.61 is already healthy enough.
  // Low health takes 1.5 s to show the panels, a roll at rest 1 s, and a speed of 1 is enough to
  // stop the roll from counting.
  const std::vector<CrashCase> cases = {
      {"health 0.61", 0.61f, 0, 0, -1, "- 61%"},         {"health 0.60", 0.60f, 0, 0, 1.5, "- 60%"},
      {"health 0.605", 0.605f, 0, 0, 1.5, "- 60%"},      {"roll 51 at rest", 1.0f, 51, 0, 1.0, "- 100%"},
      {"roll 51 moving", 1.0f, 51, 1, -1, "- 100%"},     {"roll 356 at rest", 1.0f, 356, 0, -1, "- 100%"},
      {"roll 354 at rest", 1.0f, 354, 0, 1.0, "- 100%"},
  };
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.Name);
    sk::GameObject* car = sk::GameObject::Create("Car_0");
    car->GetTransform().SetEulerAngles(sk::Vec3(0.0f, 0.0f, c.Roll));
    sk::GameObject* text = sk::GameObject::Create("Health");
    auto* health = car->AddComponent<HealthScript>();
    health->Health = text->AddComponent<sk::Text>();
    sk::GameObject* over = sk::GameObject::Create("GameOver");
    over->SetActive(false);
    health->GameOverPanel = over;
    // Speed and health are static and carry over from case to case, so both are set every time.
    On_trigger_collision::car_speed_var = c.Speed;
    HealthScript::HealthDamage_var = c.Health;  // as the car's effects hand it over
    engine.Frame(Step);                         // start
    double shownAt = -1.0;
    // Three seconds is twice the longest delay expected. Only the first frame with the panel up is
    // recorded, and -1 remains if it never shows.
    for (double t = 0.0; t < 3.0; t += Step) {
      engine.Frame(Step);
      if (shownAt < 0.0 && over->ActiveSelf()) shownAt = t;
    }
    EXPECT_EQ(health->Health->GetText(), c.HealthText);
    if (c.ShownAfter < 0.0)
      EXPECT_LT(shownAt, 0.0);
    else
      EXPECT_NEAR(shownAt, c.ShownAfter, 3 * Step);
    // The next case creates objects with the same names, so these are destroyed and a frame is run
    // before it begins.
    for (sk::GameObject* o : {car, text, over}) sk::GameObject::Destroy(o);
    engine.Frame(Step);
  }
  // Puts the static speed back to rest so that the last case cannot affect a later test.
  On_trigger_collision::car_speed_var = 0;
}

TEST_F(LevelEndTest, HittingAPlayerTaggedObjectShowsThePanelsAtTheNextFrameOnce) {
  sk::GameObject* block = sk::GameObject::Create("RoadBlock");
  // The tag belongs on the object that is hit, not on the car carrying the health script.
  block->Tag = "Player";
  block->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(10.0f, 1.0f, 10.0f));
  sk::GameObject* car = sk::GameObject::Create("Car_0");
  // The unit box's underside is at y = 0.5, level with the block's top, so contact comes almost at
  // once.
  car->GetTransform().SetPosition(sk::Vec3(0.0f, 1.0f, 0.0f));
  car->AddComponent<sk::BoxCollider>()->SetSize(sk::Vec3(1.0f));
  car->AddComponent<sk::Rigidbody>();
  auto* health = car->AddComponent<HealthScript>();
  sk::GameObject* over = sk::GameObject::Create("GameOver");
  over->SetActive(false);
  health->GameOverPanel = over;
  engine.Frame(Step);
  // Full health and an upright car rule out the other two causes, leaving the collision alone.
  HealthScript::HealthDamage_var = 1.0f;
  int frames = 0;
  // Stops at the first frame that shows the panel; the limit of 120 frames keeps a failure from
  // looping forever.
  while (!over->ActiveSelf() && frames < 120) {
    engine.Frame(Step);
    ++frames;
  }
  ASSERT_TRUE(over->ActiveSelf());
  EXPECT_EQ(health->checked_var, 1);
  // Hides the panel and raises the request again by hand, so that a second showing would be seen.
  over->SetActive(false);
  HealthScript::gameover_panel_var = 1;
  Seconds(0.5);
  EXPECT_FALSE(over->ActiveSelf()) << "the panels show once per scene";
}

// --- the coins --------------------------------------------------------------------------------

TEST_F(LevelEndTest, EachCoinPaysFiftyWhenItLandsOnTheCounter) {
  PlayerData::SetTotalCoin(40);
  sk::GameObject* counter = sk::GameObject::Create("Counter");
  auto* displayer = counter->AddComponent<ItemDisplayer>();
  displayer->_itemDisplay = counter->AddComponent<sk::Text>();
  sk::GameObject* pop = sk::GameObject::Create("Pop");
  auto* effect = sk::GameObject::Create("Effect")->AddComponent<CollectingEffectController>();
  effect->_itemDisplayer = &counter->GetTransform();
  effect->_popPosition = &pop->GetTransform();
  effect->_itemTemplate = sk::TemplateRef<>("templates/ui/Coin.json");
  effect->_emissionRate = 0.1f;
  engine.Frame(Step);
  EXPECT_EQ(displayer->_itemDisplay->GetText(), "40");

  // Collecting zero items must create no coin at all.
  effect->CollectItem(0);
  Seconds(0.5);
  EXPECT_TRUE(effect->_itemList.empty());

  effect->CollectItem(3);
  std::vector<int> balances;
  for (int i = 0; i < 120; ++i) {
    engine.Frame(Step);
    // Only changes are recorded, so two coins paid in the same frame would skip a value, such as
    // 90 followed by 190, and fail the comparison.
    if (balances.empty() || balances.back() != PlayerData::TotalCoin()) balances.push_back(PlayerData::TotalCoin());
  }
  EXPECT_EQ(balances, (std::vector<int>{40, 90, 140, 190})) << "one payment per landing coin";
  // Landed coins stay in the list, which is what lets later pops reuse them.
  EXPECT_EQ(effect->_itemList.size(), 3u);

  // A second pop while coins fly makes new coins; landed ones are reused.
  effect->CollectItem(2);
  Seconds(0.3);
  effect->CollectItem(2);
  Seconds(2.0);
  EXPECT_EQ(effect->_itemList.size(), 5u);
  // Four more coins have landed since 190: 190 + 4 * 50 = 390.
  EXPECT_EQ(PlayerData::TotalCoin(), 390);

  // The counter follows a balance changed elsewhere.
  PlayerData::SetTotalCoin(7);
  engine.Frame(Step);
  EXPECT_EQ(displayer->_itemDisplay->GetText(), "7");
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

}  // namespace
