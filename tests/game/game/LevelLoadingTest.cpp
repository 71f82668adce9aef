// Leaving a level: which build index comes next, the end-of-level routine's order and waits
// (advert request at once, overlay after the wait, load 0.6 s later), and the loading overlay
// whose bar travels to its end before the new scene is switched in.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ads/AdsController.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/LevelLoading.h"
#include "game/LoadingOverlay.h"

namespace {

constexpr double Step = 0.05;

TEST(LevelLoadingOrder, AWonLevelLeadsToTheNextAndTheLastBackToTheFirst) {
  struct Case {
    int Active, Next;
  };
  for (const Case& c : std::vector<Case>{{1, 2}, {3, 4}, {9, 10}, {10, 1}})
    EXPECT_EQ(LevelLoading::NextLevelIndex(c.Active), c.Next) << c.Active;
}

// Starts the end-of-level load from a component of the scene, as the goal and the crash screen do.
class Leaver : public sk::Component {
 public:
  std::shared_ptr<sk::AsyncLoad> async;
  void Leave(float wait, LevelLoading::Target target, sk::GameObject* screen) {
    StartRoutine(LevelLoading::LoadLevelGame(wait, target, sk::Ref<sk::GameObject>(screen), async));
  }
};

class LevelLoadingTest : public ::testing::Test {
 protected:
  LevelLoadingTest() {
    std::vector<sk::SceneManager::Entry> list;
    for (int i = 0; i <= 11; ++i) list.push_back({"scene_" + std::to_string(i), "scenes/90_empty_test.json"});
    scenes.SetBuildList(list);
    AdsController::adcounter = 0;
  }
  // Loads a scene with a leaver and a hidden overlay in it.
  void Enter(int index) {
    ASSERT_TRUE(scenes.LoadSceneNow(index));
    leaver = sk::GameObject::Create("Goal")->AddComponent<Leaver>();
    overlayObject = sk::GameObject::Create("LoadingScreen");
    overlay = overlayObject->AddComponent<LoadingOverlay>();
    overlay->FillSeconds = 0.5f;
    overlayObject->SetActive(false);
  }
  double Now() const { return sk::Engine::Clock().GameTime(); }

  sk::Engine engine;
  sk::SceneManager& scenes = engine.AddModule<sk::SceneManager>();
  Leaver* leaver = nullptr;
  sk::GameObject* overlayObject = nullptr;
  LoadingOverlay* overlay = nullptr;
};

TEST_F(LevelLoadingTest, TheEndOfALevelRaisesTheAdvertRequestThenShowsTheOverlayThenLoads) {
  struct Case {
    LevelLoading::Target Target;
    int From, To;
  };
  for (const Case& c : std::vector<Case>{{LevelLoading::Target::NextLevel, 10, 1},
                                         {LevelLoading::Target::NextLevel, 3, 4},
                                         {LevelLoading::Target::SameLevel, 3, 3}}) {
    SCOPED_TRACE(c.From);
    Enter(c.From);
    AdsController::adcounter = 0;
    const int raised = AdsController::RequestsRaised;
    const double start = Now();
    leaver->Leave(2.0f, c.Target, overlayObject);
    EXPECT_EQ(AdsController::adcounter, 1) << "the request comes first, at once";
    EXPECT_EQ(AdsController::RequestsRaised, raised + 1);
    sk::Ref<Leaver> alive(leaver);
    double overlayAt = -1.0, loadAt = -1.0;
    while (alive && Now() - start < 6.0) {
      engine.Frame(Step);
      if (!alive) break;
      if (overlayAt < 0.0 && overlayObject->ActiveSelf()) overlayAt = Now() - start;
      if (loadAt < 0.0 && leaver->async) loadAt = Now() - start;
    }
    EXPECT_NEAR(overlayAt, 2.0, Step + 1e-6);
    EXPECT_NEAR(loadAt, 2.6, Step + 1e-6);
    EXPECT_FALSE(alive) << "the scene was replaced";
    EXPECT_EQ(scenes.ActiveIndex(), c.To);
  }
}

// The load is built at once but switched in only when the bar has travelled to the end: the
// player sees it fill, at most as fast as FillSeconds allows.
TEST_F(LevelLoadingTest, TheOverlaysBarFillsBeforeTheNewSceneComesIn) {
  Enter(1);
  overlayObject->SetActive(true);
  auto load = LevelLoading::StartLoad(2, overlayObject);
  ASSERT_TRUE(load);
  EXPECT_FALSE(load->AllowSceneActivation);
  std::vector<float> shown;
  sk::Ref<LoadingOverlay> alive(overlay);
  for (int i = 0; i < 40 && alive; ++i) {
    shown.push_back(overlay->Shown());
    engine.Frame(Step);
  }
  EXPECT_FALSE(alive);
  EXPECT_EQ(scenes.ActiveIndex(), 2);
  ASSERT_GE(shown.size(), 10u) << "0.5 s of filling at 0.05 s a frame";
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i], shown[i - 1]);
    EXPECT_LE(shown[i] - shown[i - 1], Step / 0.5 + 1e-4) << "the bar moves, it does not jump";
  }
  EXPECT_TRUE(load->IsDone);
  EXPECT_FLOAT_EQ(load->Progress, 1.0f);
}

TEST_F(LevelLoadingTest, AHiddenOverlayDoesNotHoldTheLoad) {
  Enter(1);
  auto load = LevelLoading::StartLoad(2, overlayObject);
  engine.Frame(Step);
  engine.Frame(Step);
  EXPECT_EQ(scenes.ActiveIndex(), 2);
  EXPECT_TRUE(load->IsDone);
}

}  // namespace
