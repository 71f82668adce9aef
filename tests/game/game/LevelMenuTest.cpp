// The level menu (LevelSelection) and the level scenes' read-outs (LevelNo, PopUp_Script): lock
// images by win count, the stored level started behind the loading overlay with the advert
// request raised, a stored level beyond the menu leading back to the garage, the level number
// of a level, and the race information panel two seconds into the level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Text.h"
#include "game/LevelNo.h"
#include "game/LevelSelection.h"
#include "game/PlayerData.h"
#include "game/PopUp_Script.h"
#include "support/TempAssets.h"

namespace {

constexpr double Frame = 1.0 / 60.0;

class LevelMenu : public ::testing::Test {
 protected:
  LevelMenu() {
    sk::Store::Default().Open(":memory:");
    AdsController::adcounter = 0;
    // A build list of the garage and eleven levels, each an empty scene of its own name.
    std::vector<sk::SceneManager::Entry> entries;
    for (int i = 0; i <= 11; ++i) {
      const std::string name = i == 0 ? "garage" : "level_" + std::to_string(i);
      assets.Write("scenes/" + name + ".json", "{\"name\": \"" + name + "\", \"objects\": []}");
      entries.push_back({name, "scenes/" + name + ".json"});
    }
    scenes.SetBuildList(std::move(entries));
    EXPECT_TRUE(scenes.LoadSceneNow(0));
  }
  ~LevelMenu() override {
    AdsController::adcounter = 0;
    sk::Store::Default().Open(":memory:");
  }

  // A menu with ten lock images, started by one frame.
  LevelSelection* Menu() {
    menu = sk::GameObject::Create("LevelSelection")->AddComponent<LevelSelection>();
    for (int i = 0; i < 10; ++i) menu->LockImgs.emplace_back(sk::GameObject::Create("Lock_" + std::to_string(i)));
    menu->loadingScreen = sk::GameObject::Create("LoadingScreen");
    menu->loadingScreen->SetActive(false);
    engine.Frame(Frame);
    return menu;
  }
  std::vector<bool> LocksShown() const {
    std::vector<bool> shown;
    for (const auto& lock : menu->LockImgs) shown.push_back(lock->ActiveSelf());
    return shown;
  }
  int RunUntilLoaded(int frames = 10) {
    for (int i = 0; i < frames; ++i) engine.Frame(Frame);
    return scenes.ActiveIndex();
  }

  sktest::TempAssets assets;
  sk::Engine engine;
  sk::SceneManager& scenes = engine.AddModule<sk::SceneManager>();
  LevelSelection* menu = nullptr;
};

// Lock images 0 to the win count are hidden; a count beyond the menu hides them all.
TEST_F(LevelMenu, EachWinHidesOneMoreLockImage) {
  struct Case {
    int Wins;
    int Open;  // lock images hidden, from the first
  };
  for (const Case& c : {Case{0, 1}, Case{3, 4}, Case{9, 10}, Case{25, 10}}) {
    SCOPED_TRACE(c.Wins);
    if (c.Wins) PlayerData::SetCurrentLevelNumber(c.Wins);
    Menu();
    const std::vector<bool> shown = LocksShown();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shown[i], i >= c.Open) << "lock " << i;
    EXPECT_TRUE(scenes.LoadSceneNow(0));
  }
}

// The stored level is started asynchronously behind the loading overlay, with the advert show
// request raised first. Levels 1 to 10 (one under each lock image) are the menu's; a stored
// index beyond them goes back to the garage. Without a level chosen, the stored 0 loads the
// garage itself.
TEST_F(LevelMenu, TheStoredLevelLoadsBehindTheOverlayAndOneBeyondTheMenuGoesToTheGarage) {
  struct Case {
    int Stored;  // -1: never written
    int Loaded;
  };
  for (const Case& c : {Case{1, 1}, Case{7, 7}, Case{10, 10}, Case{11, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.Stored);
    Menu();
    if (c.Stored >= 0) menu->SelectLevel(c.Stored);
    EXPECT_EQ(PlayerData::LevelNumber(), c.Stored >= 0 ? c.Stored : 0);
    menu->Lvl_srt();
    EXPECT_EQ(AdsController::adcounter, 1);
    EXPECT_TRUE(menu->loadingScreen->ActiveSelf());
    EXPECT_EQ(menu->async != nullptr, c.Loaded != 0 || c.Stored == -1) << "the garage fallback is not a level load";
    EXPECT_EQ(RunUntilLoaded(), c.Loaded);
    AdsController::adcounter = 0;
    sk::Store::Default().Open(":memory:");
    EXPECT_TRUE(scenes.LoadSceneNow(0));
  }
}

TEST_F(LevelMenu, ALevelButtonStoresItsLevelAndStartsIt) {
  Menu();
  std::vector<sk::Button*> buttons;
  for (int i = 0; i < 10; ++i)
    buttons.push_back(sk::GameObject::Create("Level_" + std::to_string(i + 1))->AddComponent<sk::Button>());
  for (sk::Button* button : buttons) menu->LevelButtons.emplace_back(button);
  menu->Awake();  // binds the buttons now in the list
  buttons[2]->OnClick.Invoke();
  EXPECT_EQ(PlayerData::LevelNumber(), 3);
  EXPECT_EQ(RunUntilLoaded(), 3);
}

TEST_F(LevelMenu, ALevelShowsItsBuildIndexAsItsNumber) {
  for (int level : {1, 7}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(scenes.LoadSceneNow(level));
    auto* number = sk::GameObject::Create("LevelNo")->AddComponent<LevelNo>();
    number->Lvl = sk::GameObject::Create("Text")->AddComponent<sk::Text>();
    engine.Frame(Frame);
    EXPECT_EQ(number->w, level);
    EXPECT_EQ(number->Lvl->GetText(), "Level :" + std::to_string(level));
  }
}

// Shown two seconds of game time after the level starts; OK hides it and raises the advert
// show request.
TEST_F(LevelMenu, TheRaceInformationPanelShowsTwoSecondsInAndItsOkRaisesTheAdvertRequest) {
  ASSERT_TRUE(scenes.LoadSceneNow(1));
  auto* popUp = sk::GameObject::Create("PopUp")->AddComponent<PopUp_Script>();
  popUp->Race_info_Panel = sk::GameObject::Create("Race_info_Panel");
  popUp->Race_info_Panel->SetActive(false);
  sk::Engine::Clock().SetTimeScale(0.5f);
  engine.RunFor(3.9);  // 1.95 s of game time
  EXPECT_FALSE(popUp->Race_info_Panel->ActiveSelf());
  engine.RunFor(0.2);
  EXPECT_TRUE(popUp->Race_info_Panel->ActiveSelf());
  popUp->Hide_Race_Info_Panel_okbtn();
  EXPECT_FALSE(popUp->Race_info_Panel->ActiveSelf());
  EXPECT_EQ(AdsController::adcounter, 1);
}

}  // namespace
