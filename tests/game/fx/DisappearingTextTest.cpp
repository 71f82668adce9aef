// A world-space hint over a Bullet trigger: a ball rolling through the trigger starts the
// fade on entering or on leaving, the text's alpha runs down over DisappearTime with its
// colour kept, and the text's object is removed at the end; a second pass changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "fx/DisappearingText.h"

namespace {

constexpr double Step = 0.02;
constexpr float FadeTime = 0.5f;
const sk::Color TextColor(0.9f, 0.6f, 0.2f, 1.0f);

class DisappearingTextTest : public ::testing::Test {
 protected:
  // A 4 m trigger box at the origin with the hint; its text sits on a world canvas above it,
  // or on the trigger's own object.
  DisappearingText* Hint(DisappearingText::DisappearAction action, bool textOnTrigger = false) {
    sk::GameObject* trigger = sk::GameObject::Create("Hint");
    auto* box = trigger->AddComponent<sk::BoxCollider>();
    box->SetSize(sk::Vec3(4.0f, 2.0f, 4.0f));
    box->SetIsTrigger(true);
    auto* hint = trigger->AddComponent<DisappearingText>();
    hint->Action = action;
    hint->DisappearTime = FadeTime;
    sk::GameObject* holder = trigger;
    if (!textOnTrigger) {
      sk::GameObject* canvas = sk::GameObject::Create("Canvas", &trigger->GetTransform());
      canvas->GetTransform().SetLocalPosition(sk::Vec3(0.0f, 2.0f, 0.0f));
      canvas->AddComponent<sk::Canvas>()->RenderMode = sk::CanvasRenderMode::WorldSpace;
      canvas->AddComponent<sk::RectTransform>()->SizeDelta = sk::Vec2(4.0f, 1.0f);
      holder = sk::GameObject::Create("Label", &canvas->GetTransform());
      holder->AddComponent<sk::RectTransform>();
    }
    auto* text = holder->AddComponent<sk::Text>();
    text->SetText("Brake!");
    text->Color = TextColor;
    hint->Text = text;
    return hint;
  }

  // A ball 0.3 m across rolling along x through the trigger at 10 m/s, from x = −6.
  sk::Rigidbody* Ball(float speed = 10.0f) {
    sk::GameObject* ball = sk::GameObject::Create("Ball");
    ball->GetTransform().SetPosition(sk::Vec3(-6.0f, 0.0f, 0.0f));
    ball->AddComponent<sk::SphereCollider>()->SetRadius(0.15f);
    auto* body = ball->AddComponent<sk::Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity(sk::Vec3(speed, 0.0f, 0.0f));
    return body;
  }

  float BallX(const sk::Rigidbody& ball) const { return ball.GetTransform().Position().x; }
  static bool Inside(float x) { return x > -2.15f && x < 2.15f; }

  sk::Engine engine;
  sk::PhysicsWorld& world = engine.AddModule<sk::PhysicsWorld>();
};

// Frames until the alpha first drops below 1; returns the ball's x then (or NaN when it never
// does within `frames`).
template <typename Frame>
float RunUntilFading(const sk::Ref<sk::Text>& text, int frames, Frame frame) {
  for (int i = 0; i < frames; ++i) {
    float x = frame();
    if (!text || text->Color.w < 1.0f) return x;
  }
  return std::numeric_limits<float>::quiet_NaN();
}

TEST_F(DisappearingTextTest, FadesFromTheMomentAColliderEntersAndRemovesTheText) {
  DisappearingText* hint = Hint(DisappearingText::DisappearAction::TriggerEnter);
  sk::Ref<sk::Text> text = hint->Text;
  sk::Ref<sk::GameObject> label(&text->GetGameObject());
  sk::Rigidbody* ball = Ball();
  const float x = RunUntilFading(text, 100, [&] {
    engine.Frame(Step);
    return BallX(*ball);
  });
  ASSERT_TRUE(Inside(x)) << "the fade starts with the entry, ball at x = " << x;
  ASSERT_LT(x, -1.5f) << "on entering, not later";

  // The alpha falls by one frame's share of the fade each frame; the colour stays.
  std::vector<float> alphas{text->Color.w};
  while (text && alphas.size() < 100) {
    EXPECT_FLOAT_EQ(text->Color.x, TextColor.x);
    EXPECT_FLOAT_EQ(text->Color.y, TextColor.y);
    EXPECT_FLOAT_EQ(text->Color.z, TextColor.z);
    engine.Frame(Step);
    if (text) alphas.push_back(text->Color.w);
  }
  EXPECT_NEAR(alphas.front(), 1.0f - Step / FadeTime, 1e-4f);
  for (size_t i = 1; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i - 1] - alphas[i], Step / FadeTime, 1e-4f) << i;
  EXPECT_EQ(alphas.back(), 0.0f);
  // DisappearTime's worth of frames faded it, and the frame after removed it.
  EXPECT_EQ(alphas.size(), static_cast<size_t>(FadeTime / Step + 0.5));
  EXPECT_FALSE(label) << "the text's object is gone";
  EXPECT_TRUE(hint) << "the trigger stays";
}

TEST_F(DisappearingTextTest, SetToExitItIgnoresEnteringAndASecondExitChangesNothing) {
  DisappearingText* hint = Hint(DisappearingText::DisappearAction::TriggerExit);
  sk::Ref<sk::Text> text = hint->Text;
  sk::Rigidbody* ball = Ball();
  bool wasInside = false;
  const float x = RunUntilFading(text, 100, [&] {
    engine.Frame(Step);
    if (Inside(BallX(*ball))) {
      wasInside = true;
      EXPECT_EQ(text->Color.w, 1.0f) << "entering does not start it";
    }
    return BallX(*ball);
  });
  EXPECT_TRUE(wasInside);
  ASSERT_FALSE(std::isnan(x));
  EXPECT_FALSE(Inside(x)) << "the fade starts when the ball has left, x = " << x;
  EXPECT_GT(x, 2.0f);

  // Back through the trigger and out again during the fade: the fade goes on as it was.
  ball->SetVelocity(sk::Vec3(-40.0f, 0.0f, 0.0f));
  int frames = 0;
  float previous = text->Color.w;
  bool passed = false;
  while (text && frames < 100) {
    engine.Frame(Step);
    ++frames;
    if (BallX(*ball) < -2.5f) passed = true;
    if (text) {
      EXPECT_NEAR(previous - text->Color.w, Step / FadeTime, 1e-4f) << "frame " << frames;
      previous = text->Color.w;
    }
  }
  EXPECT_TRUE(passed) << "the ball went back through the trigger and out";
  EXPECT_EQ(frames, static_cast<int>(FadeTime / Step + 0.5)) << "one fade, from the first exit";
}

TEST_F(DisappearingTextTest, TextOnTheTriggerTakesTheTriggerWithIt) {
  DisappearingText* hint = Hint(DisappearingText::DisappearAction::TriggerEnter, true);
  sk::Ref<DisappearingText> alive(hint);
  Ball();
  for (int i = 0; i < 100 && alive; ++i) engine.Frame(Step);
  EXPECT_FALSE(alive) << "the hint removed itself";
}

}  // namespace
