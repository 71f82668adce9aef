// The sliding button panel (open and close clicks, the glide between its two heights) and the
// in-scene menu (escape and its single-scene rule, F1 and the help panel, scene buttons, the
// saved gamepad choices).
#include <gtest/gtest.h>

#include <string>

#include "InputTestWorld.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/store/Store.h"
#include "game/PlayerData.h"
#include "input/Menu.h"
#include "input/MobileButtonsPanel.h"

namespace inputtest {
namespace {

// A canvas holding one sliding panel (pivot at its bottom, pinned to the canvas's top-left
// corner) with its open and close buttons.
sk::Json SlidingPanelJson(float closeY, float openY) {
  // The start state is a parameter because the panel is authored with Open hidden and Close shown,
  // the opposite of a closed panel; the test then sees the component put that right.
  auto button = [](const std::string& name, bool active) {
    return sk::Json{{"name", name},
                    {"active", active},
                    {"components",
                     {{{"type", "RectTransform"},
                       {"AnchorMin", {0, 0}},
                       {"AnchorMax", {0, 0}},
                       {"Pivot", {0, 1}},
                       {"AnchoredPosition", {0, 0}},
                       {"SizeDelta", {150, 60}}},
                      {{"type", "UIImage"}},
                      {{"type", "Button"}}}}};
  };
  // The authored y of 77 is neither CloseY nor OpenY in the tests, so a panel found at CloseY must
  // have moved there itself. The refs are paths from the root's name, so renaming Canvas, Panel or
  // a button breaks them and the tests' click paths.
  return sk::Json{{"name", "Canvas"},
                  {"components", {{{"type", "Canvas"}, {"ReferenceResolution", {1280, 720}}}}},
                  {"children",
                   {{{"name", "Panel"},
                     {"components",
                      {{{"type", "RectTransform"},
                        {"AnchorMin", {0, 1}},
                        {"AnchorMax", {0, 1}},
                        {"Pivot", {0, 0}},
                        {"AnchoredPosition", {20, 77}},
                        {"SizeDelta", {400, 200}}},
                       {{"type", "UIImage"}},
                       {{"type", "MobileButtonsPanel"},
                        {"CloseY", closeY},
                        {"OpenY", openY},
                        {"OpenButton", {{"ref", "Canvas/Panel/Open"}, {"component", "Button"}}},
                        {"CloseButton", {{"ref", "Canvas/Panel/Close"}, {"component", "Button"}}}}}},
                     {"children", {button("Open", false), button("Close", true)}}}}}};
}

TEST(SlidingPanel, OpeningFromZeroToThreeHundredTakesThreeTenthsOfASecondAndClosingComesBack) {
  InputWorld w(/*mobile=*/true);
  sk::GameObject* canvas = sk::SceneLoader::Instantiate(SlidingPanelJson(0.0f, 300.0f), "panel");
  ASSERT_NE(canvas, nullptr);
  auto* panel = canvas->GetTransform().Find("Panel")->GetGameObject().GetComponent<MobileButtonsPanel>();
  EXPECT_FLOAT_EQ(panel->OpenCloseSpeed, 1000.0f) << "the default speed";
  w.Frame();
  // At the start: closed, at CloseY, only the open button showing (whatever the data said).
  ASSERT_TRUE(panel->RectTR);
  EXPECT_FLOAT_EQ(panel->RectTR->AnchoredPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(panel->RectTR->AnchoredPosition.x, 20.0f);
  EXPECT_TRUE(panel->OpenButton->GetGameObject().ActiveSelf());
  EXPECT_FALSE(panel->CloseButton->GetGameObject().ActiveSelf());

  ASSERT_TRUE(w.events.ClickPath("Canvas/Panel/Open"));
  // The click sets the target and swaps the buttons at once; the position follows in later frames.
  EXPECT_FLOAT_EQ(panel->TargetY, 300.0f);
  EXPECT_FALSE(panel->OpenButton->GetGameObject().ActiveSelf());
  EXPECT_TRUE(panel->CloseButton->GetGameObject().ActiveSelf());
  // 1000 units a second in frames of 0.02 s: 20 a frame, 300 after 15 frames and no further.
  w.Frames(14);
  // 14 × 20 = 280 shows a steady glide that is still one frame short of its target.
  EXPECT_NEAR(panel->RectTR->AnchoredPosition.y, 280.0f, 0.01f);
  w.Frame();
  EXPECT_NEAR(panel->RectTR->AnchoredPosition.y, 300.0f, 0.01f);
  // Five more steps would reach 400 if the glide did not stop at its target.
  w.Frames(5);
  EXPECT_FLOAT_EQ(panel->RectTR->AnchoredPosition.y, 300.0f);

  // Closing halfway, then opening again, turns round where it is.
  ASSERT_TRUE(w.events.ClickPath("Canvas/Panel/Close"));
  EXPECT_TRUE(panel->OpenButton->GetGameObject().ActiveSelf());
  EXPECT_FALSE(panel->CloseButton->GetGameObject().ActiveSelf());
  w.Frames(5);
  EXPECT_NEAR(panel->RectTR->AnchoredPosition.y, 200.0f, 0.01f);
  ASSERT_TRUE(w.events.ClickPath("Canvas/Panel/Open"));
  // Five steps from 200 give 300. A glide that restarted from CloseY would be at 100 by now.
  w.Frames(5);
  EXPECT_NEAR(panel->RectTR->AnchoredPosition.y, 300.0f, 0.01f);
  ASSERT_TRUE(w.events.ClickPath("Canvas/Panel/Close"));
  // 300 units take 15 frames; the other five show that it stops at 0 and does not run on below.
  w.Frames(20);
  EXPECT_FLOAT_EQ(panel->RectTR->AnchoredPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(panel->RectTR->AnchoredPosition.x, 20.0f);
}

TEST(SlidingPanel, APanelAuthoredClosedAwayFromZeroStaysClosedUntilOpened) {
  InputWorld w(/*mobile=*/true);
  sk::GameObject* canvas = sk::SceneLoader::Instantiate(SlidingPanelJson(-50.0f, 150.0f), "panel");
  ASSERT_NE(canvas, nullptr);
  auto* panel = canvas->GetTransform().Find("Panel")->GetGameObject().GetComponent<MobileButtonsPanel>();
  // A target left at 0 would show here, since the 50 units from -50 take three frames of 20.
  w.Frames(10);
  EXPECT_FLOAT_EQ(panel->RectTR->AnchoredPosition.y, -50.0f) << "no glide toward 0 after the start";
  ASSERT_TRUE(w.events.ClickPath("Canvas/Panel/Open"));
  w.Frames(10);
  EXPECT_NEAR(panel->RectTR->AnchoredPosition.y, 150.0f, 0.01f);
}

// A menu as a level has it: a main panel, a help panel, a key hint and a scene button.
sk::Json MenuJson(bool canHide, bool withHelp) {
  sk::Json menu = {
      {"type", "Menu"},
      {"CanHideMainMenu", canHide},
      {"MainParent", {{"ref", "Menu/Main"}}},
      {"KeyHint", {{"ref", "Menu/Hint"}}},
      {"ButtonScenes",
       {{{"Btn", {{"ref", "Menu/Main/Play"}, {"component", "Button"}}}, {"Scene", {{"SceneName", "vehicle_test"}}}}}}};
  // Without the ref the Help object is still in the tree, so a test can check that nothing
  // switches it.
  if (withHelp) menu["HelpUIParent"] = {{"ref", "Menu/Help"}};
  sk::Json play = {
      {"name", "Play"},
      {"components",
       {{{"type", "RectTransform"}, {"SizeDelta", {300, 80}}}, {{"type", "UIImage"}}, {{"type", "Button"}}}}};
  // The order of the children matters: the phone test reaches Help as children[1].
  return sk::Json{
      {"name", "Menu"},
      {"components", {{{"type", "Canvas"}, {"ReferenceResolution", {1280, 720}}}, menu}},
      {"children",
       {{{"name", "Main"}, {"children", {play}}}, {{"name", "Help"}, {"active", false}}, {{"name", "Hint"}}}}};
}

class MenuTest : public ::testing::Test {
 protected:
  // The platform is fixed as the world is built, before Build creates a menu, which hides its help
  // and key hint on a phone as it is instantiated. The default argument keeps the class
  // default-constructible for TEST_F.
  explicit MenuTest(bool mobile = false) : w(mobile) {}
  Menu* Build(bool canHide = true, bool withHelp = true) {
    sk::GameObject* object = sk::SceneLoader::Instantiate(MenuJson(canHide, withHelp), "menu");
    // An ASSERT cannot stand here, since it returns without a value; the failure is recorded and
    // the caller gets null.
    EXPECT_NE(object, nullptr);
    return object ? object->GetComponent<Menu>() : nullptr;
  }
  sk::GameObject* Child(Menu* menu, const char* name) { return &menu->GetTransform().Find(name)->GetGameObject(); }
  InputWorld w;
};

TEST_F(MenuTest, EscapeTogglesTheMainPanelOnlyInABuildOfSeveralScenes) {
  // Scenes is the length of the build list, with -1 for no SceneManager at all. AfterFirst and
  // AfterSecond are the main panel's visibility after each escape.
  struct Case {
    const char* Name;
    int Scenes;
    bool AfterFirst;
    bool AfterSecond;
  };
  const Case cases[] = {
      {"no scene manager", -1, false, false}, {"one scene", 1, false, false}, {"two scenes", 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    InputWorld world(/*mobile=*/false);
    if (c.Scenes >= 0) {
      auto& scenes = world.engine.AddModule<sk::SceneManager>();
      std::vector<sk::SceneManager::Entry> entries;
      // The entries can share one scene file because the list is counted here and no entry is
      // loaded.
      for (int i = 0; i < c.Scenes; ++i) entries.push_back({"scene" + std::to_string(i), "scenes/90_empty_test.json"});
      scenes.SetBuildList(entries);
    }
    sk::GameObject* object = sk::SceneLoader::Instantiate(MenuJson(true, true), "menu");
    ASSERT_NE(object, nullptr);
    Menu* menu = object->GetComponent<Menu>();
    EXPECT_FALSE(menu->MainParent->ActiveSelf()) << "starts hidden";
    world.Frame();
    world.Tap(SDLK_ESCAPE);
    EXPECT_EQ(menu->MainParent->ActiveSelf(), c.AfterFirst);
    // Tap sends the key's release after its own frame. This frame takes the release in, so that
    // the next press counts as a new one.
    world.Frame();
    world.Tap(SDLK_ESCAPE);
    EXPECT_EQ(menu->MainParent->ActiveSelf(), c.AfterSecond);
    // Shown by other means, escape still hides it in every build.
    menu->MainParent->SetActive(true);
    world.Frame();
    world.Tap(SDLK_ESCAPE);
    EXPECT_FALSE(menu->MainParent->ActiveSelf());
  }
}

TEST_F(MenuTest, AMenuThatMayNotHideStaysShownWhateverEscapeDoes) {
  // w has no SceneManager, but escape hides a shown panel even then, as the test above checks;
  // what keeps this one shown is CanHideMainMenu.
  Menu* menu = Build(/*canHide=*/false);
  w.Frame();
  EXPECT_TRUE(menu->MainParent->ActiveSelf());
  w.Tap(SDLK_ESCAPE);
  w.Frame();
  EXPECT_TRUE(menu->MainParent->ActiveSelf());
}

TEST_F(MenuTest, F1TogglesTheHelpPanelAndAMenuWithoutOneIgnoresIt) {
  Menu* menu = Build();
  sk::GameObject* help = Child(menu, "Help");
  w.Frame();
  EXPECT_FALSE(help->ActiveSelf()) << "the help starts hidden, as authored";
  EXPECT_TRUE(Child(menu, "Hint")->ActiveSelf()) << "the key hint shows on desktop";
  w.Key(SDLK_F1, true);
  w.Frame();
  EXPECT_TRUE(help->ActiveSelf());
  w.Frames(3);
  EXPECT_TRUE(help->ActiveSelf()) << "a key held down toggles once";
  w.Key(SDLK_F1, false);
  w.Frame();
  w.Tap(SDLK_F1);
  EXPECT_FALSE(help->ActiveSelf());

  // The first menu is still in the world and hears F1 too, so the check below looks up Help under
  // this menu.
  Menu* bare = Build(true, /*withHelp=*/false);
  sk::LogCapture capture;
  w.Frame();
  w.Tap(SDLK_F1);
  EXPECT_FALSE(Child(bare, "Help")->ActiveSelf());
  EXPECT_TRUE(capture.Errors().empty());
}

class MobileMenuTest : public MenuTest {
 protected:
  MobileMenuTest() : MenuTest(/*mobile=*/true) {}
};

TEST_F(MobileMenuTest, OnAPhoneTheHelpAndTheKeyHintAreHiddenFromTheStart) {
  sk::Json description = MenuJson(true, true);
  description["children"][1]["active"] = true;  // authored shown
  sk::GameObject* object = sk::SceneLoader::Instantiate(description, "menu");
  ASSERT_NE(object, nullptr);
  Menu* menu = object->GetComponent<Menu>();
  EXPECT_FALSE(menu->HelpUIParent->ActiveSelf());
  EXPECT_FALSE(menu->KeyHint->ActiveSelf());
}

TEST_F(MenuTest, ASceneButtonLoadsItsSceneByName) {
  auto& scenes = w.engine.AddModule<sk::SceneManager>();
  // The names matter: Play asks for vehicle_test, which this list puts at index 1.
  scenes.SetBuildList({{"empty_test", "scenes/90_empty_test.json"}, {"vehicle_test", "scenes/92_vehicle_test.json"}});
  // Loaded before the menu is built, so the menu belongs to the running scene and goes when the
  // next one replaces it.
  ASSERT_TRUE(scenes.LoadSceneNow(0));
  // A menu that may not hide starts with its main panel shown, and Play sits inside that panel.
  ASSERT_NE(Build(/*canHide=*/false), nullptr);
  w.Frame();
  ASSERT_EQ(scenes.ActiveIndex(), 0);
  ASSERT_TRUE(w.events.ClickPath("Menu/Main/Play"));
  w.Frame();
  EXPECT_EQ(scenes.ActiveIndex(), 1);
  EXPECT_EQ(sk::GameObject::Find("Menu"), nullptr) << "the menu went with its scene";
}

TEST(MenuGamepads, TheLastChosenGamepadsAreKeptInTheSavedData) {
  // No fixture stands behind this test, so it empties the shared store itself, here and at the
  // end.
  sk::Store::Default().Open(":memory:");
  EXPECT_EQ(Menu::LastSelectedGamepadP1(), 0) << "never chosen";
  EXPECT_EQ(Menu::LastSelectedGamepadP2(), 0);
  Menu::SetLastSelectedGamepadP1(2);
  Menu::SetLastSelectedGamepadP2(1);
  EXPECT_EQ(sk::Store::Default().GetInt(PlayerData::GamePadP1Key, -1), 2);
  EXPECT_EQ(sk::Store::Default().GetInt(PlayerData::GamePadP2Key, -1), 1);
  // The literal name pins the text of GamePadP1Key, and the planted 3 shows that Menu reads the
  // store again and does not hold on to the 2. The other player's choice stays at 1.
  sk::Store::Default().SetInt("GamePadP1", 3);
  EXPECT_EQ(Menu::LastSelectedGamepadP1(), 3);
  EXPECT_EQ(Menu::LastSelectedGamepadP2(), 1);
  sk::Store::Default().Open(":memory:");
}

}  // namespace
}  // namespace inputtest
