// The advert drawn over the game and clicked by the player: it covers the whole screen of any
// shape, sits above every canvas, takes the mouse and the fingers while it shows (the game's
// buttons under it hear nothing), and its close button closes it once the countdown has run.
#include <gtest/gtest.h>

#include <memory>

#include "ads/AdScreen.h"
#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdRequestBuilder.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/device/NullRenderDevice.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace {

constexpr double Step = 0.1;

struct ScreenCase {
  const char* Name;
  int Width, Height;
  bool Mobile;
};

class AdScreenTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  AdScreenTest() {
    const ScreenCase& c = GetParam();
    input.SetMobilePlatform(c.Mobile);
    input.SetScreenSize(c.Width, c.Height);
    config->LoadDelaySeconds = 0.5;
    config->AdDisplaySeconds = 1.0;
    network.SetWindowShown(true);  // the player closes it
    // A game button over the whole screen, counting its clicks.
    sk::GameObject* canvas = sk::SceneLoader::Instantiate(nlohmann::json::parse(R"({
      "name": "Canvas", "components": [{"type": "Canvas", "ReferenceResolution": [1280, 720]}],
      "children": [{"name": "Everything", "components": [
        {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [0, 0]},
        {"type": "UIImage", "Color": [1, 1, 1, 1]}, {"type": "Button"}]}]})"),
                                                          "test canvas");
    canvas->GetTransform().Find("Everything")->GetGameObject().GetComponent<sk::Button>()->OnClick.Add([this] {
      ++gameClicks;
    });
  }

  sk::Vec2 Screen() const { return sk::Vec2(GetParam().Width, GetParam().Height); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Frame(Step);
  }
  // A press and release at a screen point, by mouse or finger.
  void Tap(sk::Vec2 point) {
    if (GetParam().Mobile) {
      input.InjectTouch(7, sk::TouchPhase::Began, point.x, point.y);
      Frames(1);
      input.InjectTouch(7, sk::TouchPhase::Ended, point.x, point.y);
      Frames(1);
    } else {
      input.SetMousePosition(point);
      input.SetMouseButton(0, true);
      Frames(1);
      input.SetMouseButton(0, false);
      Frames(1);
    }
  }
  sk::Vec2 CloseButtonOnScreen() const {
    const sk::Vec4 rect = sk::AdOverlay::CloseButtonRect();
    return AdScreen::FitTo(Screen()).ToScreen(sk::Vec2(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f));
  }

  sk::Engine engine;
  sk::Input& input = engine.AddModule<sk::Input>();
  sk::RenderSystem& render =
      engine.AddModule<sk::RenderSystem>(std::make_unique<sk::NullRenderDevice>(GetParam().Width, GetParam().Height));
  sk::EventSystem& events = engine.AddModule<sk::EventSystem>();
  std::shared_ptr<sk::AdNetworkConfig> config = std::make_shared<sk::AdNetworkConfig>();
  sk::AdNetwork& network = engine.AddModule<sk::AdNetwork>(config);
  AdScreen& screen = engine.AddModule<AdScreen>(network);
  int gameClicks = 0;
  sk::LogCapture capture;
};

TEST_P(AdScreenTest, TheAdvertCoversTheScreenTakesThePointersAndClosesWithItsButton) {
  std::vector<sk::UIQuad> quads;
  screen.BuildOverlay(quads, Screen());
  EXPECT_TRUE(quads.empty()) << "nothing is drawn while no advert shows";
  Tap(Screen() * 0.5f);
  EXPECT_EQ(gameClicks, 1) << "without an advert the game's button hears the tap";

  sk::InterstitialAd ad("pub-0000000000000000000000/00000000001");
  ad.LoadAd(sk::AdRequestBuilder().AddTestDevice("SIMULATOR").Build());
  Frames(6);
  ASSERT_TRUE(ad.IsLoaded());
  ad.Show();
  Frames(1);
  ASSERT_TRUE(network.IsShowingAd());

  screen.BuildOverlay(quads, Screen());
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads.front().Min, sk::Vec2(0.0f));
  EXPECT_EQ(quads.front().Max, Screen()) << "the backdrop fills the whole screen";
  for (const sk::UIQuad& quad : quads) {
    EXPECT_GE(quad.Min.x, -0.5f);
    EXPECT_LE(quad.Max.x, Screen().x + 0.5f) << "nothing of the advert leaves the screen";
  }
  EXPECT_GT(screen.OverlayOrder(), 1000) << "above every canvas";

  // During the countdown the close button does nothing, and the game hears no tap.
  Tap(CloseButtonOnScreen());
  Tap(Screen() * 0.5f);
  EXPECT_TRUE(network.IsShowingAd());
  EXPECT_EQ(gameClicks, 1);
  EXPECT_FALSE(events.ClickPath("Canvas/Everything")) << "a scripted click cannot reach under the advert";
  EXPECT_TRUE(capture.Contains("a full-screen layer covers the screen"));

  Frames(10);  // the countdown has run out; in a window the advert waits for the player
  ASSERT_TRUE(network.IsShowingAd());
  Tap(CloseButtonOnScreen());
  Frames(1);
  EXPECT_FALSE(network.IsShowingAd());
  Tap(Screen() * 0.5f);
  EXPECT_EQ(gameClicks, 2) << "once it has gone the game hears the pointers again";
}

INSTANTIATE_TEST_SUITE_P(AdScreen, AdScreenTest,
                         ::testing::Values(ScreenCase{"Desktop1920x1080", 1920, 1080, false},
                                           ScreenCase{"Phone2340x1080ByFinger", 2340, 1080, true},
                                           ScreenCase{"Tall1080x1920ByMouse", 1080, 1920, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
