// The settings panel's switches: the frame-rate cap (30 on phones, 60 on the desktop, toggled
// by a click), the graphics quality (the stored level applied at start, a click stepping to
// the next level, wrapping, and storing it), and the advert switch.
#include <gtest/gtest.h>

#include <memory>

#include "ads/AdsController.h"
#include "ads/AdsSwitch.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Store.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Text.h"
#include "game/PlayerData.h"
#include "scenery/QualitySwitch.h"
#include "scenery/TargetFrameSwitch.h"

namespace {

constexpr double Frame = 1.0 / 60.0;

class SettingsSwitches : public ::testing::Test {
 protected:
  SettingsSwitches() { sk::Store::Default().Open(":memory:"); }
  ~SettingsSwitches() override { sk::Store::Default().Open(":memory:"); }

  template <typename T>
  T* Switch(sk::Text*& text) {
    sk::GameObject* object = sk::GameObject::Create("Switch");
    T* component = object->AddComponent<T>();
    text = sk::GameObject::Create("Text")->AddComponent<sk::Text>();
    return component;
  }
  void Click(sk::PointerHandler& handler) { handler.HandlePointerClick(sk::PointerEvent{}); }

  sk::Engine engine;
  sk::Input& input = engine.AddModule<sk::Input>();
  sk::RenderSystem& render = engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>(320, 180));
};

TEST_F(SettingsSwitches, TheFrameRateCapStartsAtThirtyOnAPhoneAndAClickTogglesIt) {
  struct Case {
    bool Mobile;
    int Start, AfterOne, AfterTwo;
  };
  for (const Case& c : {Case{true, 30, 60, 30}, Case{false, 60, 30, 60}}) {
    SCOPED_TRACE(c.Mobile);
    input.SetMobilePlatform(c.Mobile);
    sk::Text* text = nullptr;
    auto* fps = Switch<TargetFrameSwitch>(text);
    fps->CurrentFpsText = text;
    engine.Frame(Frame);
    EXPECT_EQ(render.TargetFrameRate(), c.Start);
    EXPECT_EQ(text->GetText(), "Max FPS: " + std::to_string(c.Start));
    Click(*fps);
    EXPECT_EQ(render.TargetFrameRate(), c.AfterOne);
    EXPECT_EQ(text->GetText(), "Max FPS: " + std::to_string(c.AfterOne));
    Click(*fps);
    EXPECT_EQ(render.TargetFrameRate(), c.AfterTwo);
    sk::GameObject::Destroy(&fps->GetGameObject());
    engine.Frame(Frame);
  }
}

// Four levels (Low, Medium, High, Ultra). A fresh installation applies the platform's level
// and stores nothing; a stored level is applied at start; a click steps on, wrapping after
// the last, and stores the new level. A stored level the platform lacks is shown and applied
// as the wrap brings it into the list, and the store keeps it until a click.
TEST_F(SettingsSwitches, TheQualitySwitchAppliesTheStoredLevelAndAClickStepsOnAndStoresIt) {
  struct Case {
    int Stored;  // -1: never stored
    int Applied;
    const char* Shown;
    int AfterClick;
  };
  for (const Case& c : {Case{-1, 2, "Quality: High", 3}, Case{3, 3, "Quality: Ultra", 0}, Case{0, 0, "Quality: Low", 1},
                        Case{9, 1, "Quality: Medium", 2}}) {
    SCOPED_TRACE(c.Stored);
    sk::Store::Default().Open(":memory:");
    render.SetQuality(2);
    if (c.Stored >= 0) PlayerData::SetQuality(c.Stored);
    sk::Text* text = nullptr;
    auto* quality = Switch<QualitySwitch>(text);
    quality->CurrentFpsText = text;
    engine.Frame(Frame);
    EXPECT_EQ(render.QualityIndex(), c.Applied);
    EXPECT_EQ(text->GetText(), c.Shown);
    if (c.Stored < 0) EXPECT_TRUE(sk::Store::Default().All().empty()) << "nothing stored before a click";
    if (c.Stored >= 0) EXPECT_EQ(PlayerData::Quality(-5), c.Stored);
    Click(*quality);
    EXPECT_EQ(render.QualityIndex(), c.AfterClick);
    EXPECT_EQ(PlayerData::Quality(-5), c.AfterClick);
    sk::GameObject::Destroy(&quality->GetGameObject());
    engine.Frame(Frame);
  }
}

TEST_F(SettingsSwitches, TheAdvertSwitchTurnsAdvertsOffAndOnAgain) {
  PlayerData::SetAdsEnabled(true);
  sk::Text* text = nullptr;
  auto* ads = Switch<AdsSwitch>(text);
  ads->StateText = text;
  engine.Frame(Frame);
  EXPECT_EQ(text->GetText(), "Ads: On");
  Click(*ads);
  EXPECT_FALSE(PlayerData::AdsEnabled());
  EXPECT_EQ(sk::Store::Default().GetString(PlayerData::AdsEnabledKey), "No");
  EXPECT_EQ(text->GetText(), "Ads: Off");
  Click(*ads);
  EXPECT_TRUE(PlayerData::AdsEnabled());
  EXPECT_EQ(text->GetText(), "Ads: On");
}

}  // namespace
