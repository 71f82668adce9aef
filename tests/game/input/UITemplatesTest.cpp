// The touch panel and menu templates of the game's assets: every button wired, the driving
// buttons thumb-sized in the bottom corners and clear of each other on a wide phone, a 16:9
// screen and a 4:3 tablet, the rarely used ones off the screen until their panel slides open,
// and the menu starting with only its key hint showing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "InputTestWorld.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "input/Menu.h"
#include "input/MobileButtonsPanel.h"

namespace inputtest {
namespace {

using sk::Vec2;
using sk::Vec4;

sk::GameObject* FromTemplate(const std::string& path) {
  return sk::SceneLoader::Instantiate(sk::Json{{"template", path}}, path);
}

bool Overlap(Vec4 a, Vec4 b) { return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w; }

bool OnScreen(Vec4 r, Vec2 screen) {
  return r.x >= 0.0f && r.y >= 0.0f && r.x + r.z <= screen.x + 0.5f && r.y + r.w <= screen.y + 0.5f;
}

Vec4 ScreenRect(const sk::Component* c) { return c->GetGameObject().GetComponent<sk::RectTransform>()->ScreenRect(); }

class TouchPanelTemplate : public ::testing::TestWithParam<Vec2> {};

TEST_P(TouchPanelTemplate, TheButtonsAreWiredThumbSizedInTheirCornersAndClearOfEachOther) {
  const Vec2 screen = GetParam();
  InputWorld w(/*mobile=*/true, screen);
  sk::LogCapture capture;
  sk::GameObject* root = FromTemplate("templates/ui/TouchPanel.json");
  ASSERT_NE(root, nullptr);
  MobileUI* panel = root->GetComponent<MobileUI>();
  ASSERT_NE(panel, nullptr);
  w.Frame();
  EXPECT_TRUE(root->ActiveInHierarchy()) << "shown on a phone";

  const std::vector<std::pair<const char*, CustomButton*>> held = {{"Left", panel->LeftButton.Get()},
                                                                   {"Right", panel->RightButton.Get()},
                                                                   {"Accelerate", panel->AccelerometrButton.Get()},
                                                                   {"Brake", panel->BrakeButton.Get()},
                                                                   {"Boost", panel->BoostButton.Get()},
                                                                   {"HandBrake", panel->HandBrakeButton.Get()}};
  const std::vector<std::pair<const char*, sk::Button*>> clicks = {{"LeftTurn", panel->LeftTurnButton.Get()},
                                                                   {"RightTurn", panel->RightTurnButton.Get()},
                                                                   {"Alarm", panel->AlarmButton.Get()},
                                                                   {"Lights", panel->LightsButton.Get()},
                                                                   {"Trailer", panel->TrailerButton.Get()},
                                                                   {"ChangeView", panel->ChangeViewButton.Get()},
                                                                   {"ResetCar", panel->ResetCarButton.Get()},
                                                                   {"RestartScene", panel->RestartSceneButton.Get()},
                                                                   {"SelectNextCar", panel->SelectNextCarButton.Get()}};
  for (auto& [name, button] : held) ASSERT_NE(button, nullptr) << name;
  for (auto& [name, button] : clicks) ASSERT_NE(button, nullptr) << name;

  // Thumb-sized: at least 120 units (pixels of the 1280×720 reference) each way.
  for (auto& [name, button] : held) {
    const Vec2 size = button->GetGameObject().GetComponent<sk::RectTransform>()->Size();
    EXPECT_GE(std::min(size.x, size.y), 120.0f) << name;
  }
  // Steering at the bottom left, pedals, hand brake and boost at the bottom right.
  for (auto& [name, button] : held) {
    const Vec4 r = ScreenRect(button);
    const bool left = std::string(name) == "Left" || std::string(name) == "Right";
    EXPECT_TRUE(left ? r.x + r.z < screen.x * 0.4f : r.x > screen.x * 0.6f) << name << " in its corner";
    EXPECT_GT(r.y, screen.y * 0.3f) << name << " in the lower part";
  }

  // Everything showing is on the screen and no two buttons overlap; the rarely used ones are
  // above the screen's top edge while their panel is closed.
  auto* sliding = panel->LightsButton->GetGameObject().GetComponentInParent<MobileButtonsPanel>();
  ASSERT_NE(sliding, nullptr);
  const std::vector<sk::Button*> rare = {panel->LeftTurnButton.Get(),     panel->RightTurnButton.Get(),
                                         panel->AlarmButton.Get(),        panel->LightsButton.Get(),
                                         panel->TrailerButton.Get(),      panel->RestartSceneButton.Get(),
                                         panel->SelectNextCarButton.Get()};
  for (sk::Button* button : rare)
    EXPECT_LE(ScreenRect(button).y + ScreenRect(button).w, 0.5f) << button->GetGameObject().Name << " hidden above";
  auto checkClear = [&](const std::vector<sk::Button*>& showing) {
    for (size_t i = 0; i < showing.size(); ++i) {
      EXPECT_TRUE(OnScreen(ScreenRect(showing[i]), screen)) << showing[i]->GetGameObject().Name;
      for (size_t j = i + 1; j < showing.size(); ++j)
        EXPECT_FALSE(Overlap(ScreenRect(showing[i]), ScreenRect(showing[j])))
            << showing[i]->GetGameObject().Name << " and " << showing[j]->GetGameObject().Name;
    }
  };
  std::vector<sk::Button*> showing = {panel->ChangeViewButton.Get(), panel->ResetCarButton.Get(),
                                      sliding->OpenButton.Get()};
  for (auto& [name, button] : held) showing.push_back(button);
  checkClear(showing);

  // Opened, the rarely used buttons come down onto the screen, clear of the rest.
  ASSERT_TRUE(w.events.ClickPath(sliding->OpenButton->GetGameObject().Path()));
  w.Frames(30);
  EXPECT_FLOAT_EQ(sliding->RectTR->AnchoredPosition.y, sliding->OpenY);
  showing.erase(std::find(showing.begin(), showing.end(), sliding->OpenButton.Get()));
  showing.push_back(sliding->CloseButton.Get());
  showing.insert(showing.end(), rare.begin(), rare.end());
  checkClear(showing);

  // A finger on the middle of each held button presses that one alone.
  for (auto& [name, button] : held) {
    w.FingerDown(1, sk::Vec2(ScreenRect(button).x + ScreenRect(button).z * 0.5f,
                             ScreenRect(button).y + ScreenRect(button).w * 0.5f));
    w.Frame();
    for (auto& [other, otherButton] : held)
      EXPECT_EQ(otherButton->Pressed(), otherButton == button) << name << " " << other;
    w.FingerUp(1, Vec2(0.0f));
    w.Frame();
  }
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchPanelTemplate,
                         ::testing::Values(Vec2(1280, 720), Vec2(2400, 1080), Vec2(2048, 1536)),
                         [](const ::testing::TestParamInfo<Vec2>& info) {
                           return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                  std::to_string(static_cast<int>(info.param.y));
                         });

TEST(TouchPanelTemplateOnDesktop, ThePanelIsHidden) {
  InputWorld w(/*mobile=*/false);
  sk::GameObject* root = FromTemplate("templates/ui/TouchPanel.json");
  ASSERT_NE(root, nullptr);
  w.Frame();
  EXPECT_FALSE(root->ActiveSelf());
  EXPECT_EQ(MobileUI::Instance.Get(), root->GetComponent<MobileUI>());
}

TEST(MenuTemplate, StartsWithOnlyTheKeyHintShowingAndAnswersEscapeAndF1) {
  InputWorld w(/*mobile=*/false);
  auto& scenes = w.engine.AddModule<sk::SceneManager>();
  ASSERT_TRUE(scenes.LoadBuildList());
  sk::LogCapture capture;
  sk::GameObject* root = FromTemplate("templates/ui/Menu.json");
  ASSERT_NE(root, nullptr);
  Menu* menu = root->GetComponent<Menu>();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->MainParent);
  ASSERT_TRUE(menu->HelpUIParent);
  ASSERT_TRUE(menu->KeyHint);
  w.Frame();
  EXPECT_TRUE(menu->CanHideMainMenu);
  EXPECT_FALSE(menu->MainParent->ActiveSelf());
  EXPECT_FALSE(menu->HelpUIParent->ActiveSelf());
  EXPECT_TRUE(menu->KeyHint->ActiveInHierarchy());
  // Neither the hint nor the help catches pointers: they never stand in a drag's way.
  EXPECT_TRUE(w.events.RaycastAll(menu->KeyHint->GetComponent<sk::RectTransform>()->ScreenCenter()).empty());

  w.Tap(SDLK_F1);
  EXPECT_TRUE(menu->HelpUIParent->ActiveInHierarchy());
  EXPECT_TRUE(w.events.RaycastAll(Vec2(640, 360)).empty());
  w.Frame();
  w.Tap(SDLK_ESCAPE);
  EXPECT_TRUE(menu->MainParent->ActiveInHierarchy());
  // Every scene button names a scene of the build.
  ASSERT_FALSE(menu->ButtonScenes.empty());
  for (const ButtonScene& entry : menu->ButtonScenes) {
    ASSERT_TRUE(entry.Btn);
    EXPECT_GE(scenes.IndexOf(entry.Scene), 0) << entry.Scene.SceneName;
    EXPECT_TRUE(entry.Btn->GetGameObject().ActiveInHierarchy());
  }
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

}  // namespace
}  // namespace inputtest
