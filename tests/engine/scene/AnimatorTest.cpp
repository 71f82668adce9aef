// Bool-driven pose tracks: easing towards an offset while the parameter is on, back when off.
#include <gtest/gtest.h>

#include "engine/core/VecMath.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

TEST(AnimatorTest, ATrackEasesToItsOffsetWhileItsParameterIsOnAndBackWhenOff) {
  sk::Engine engine;
  sk::GameObject* lens = sk::GameObject::Create("Lens");
  lens->GetTransform().SetLocalPosition(sk::Vec3(1, 2, 3));
  auto* animator = lens->AddComponent<sk::Animator>();
  animator->Parameters = {{"IsBroken", false}};
  // The y offset of -0.1 is added to the authored position, so the settled height is 2 - 0.1 =
  // 1.9, and the pitch settles at 20 degrees.
  animator->Tracks = {{"IsBroken", sk::Vec3(0, -0.1f, 0), sk::Vec3(20, 0, 0), sk::Vec3(1.0f), 10.0f}};
  engine.RunFor(0.2);
  // An exact comparison: with the parameter off, the track must not disturb the authored pose at
  // all.
  EXPECT_EQ(lens->GetTransform().LocalPosition(), sk::Vec3(1, 2, 3));

  animator->SetBool("IsBroken", true);
  EXPECT_TRUE(animator->GetBool(sk::Animator::StringToHash("IsBroken")));
  engine.RunFor(0.05);
  // Strictly between 2.0 and 1.9 shows that the change is gradual; a snap to the offset would fail
  // the lower bound.
  const float partWay = lens->GetTransform().LocalPosition().y;
  EXPECT_LT(partWay, 2.0f);
  EXPECT_GT(partWay, 1.9f);
  engine.RunFor(2.0);
  EXPECT_NEAR(lens->GetTransform().LocalPosition().y, 1.9f, 1e-4f);
  EXPECT_NEAR(lens->GetTransform().LocalEulerAngles().x, 20.0f, 0.05f);

  animator->SetBool("IsBroken", false);
  engine.RunFor(2.0);
  EXPECT_NEAR(lens->GetTransform().LocalPosition().y, 2.0f, 1e-4f);
}

TEST(AnimatorTest, ParametersThatWereNotAuthoredAreIgnored) {
  sk::Engine engine;
  auto* animator = sk::GameObject::Create("Light")->AddComponent<sk::Animator>();
  animator->Parameters = {{"IsBroken", false}};
  // Tried by name and by hash, since neither way of setting may add an entry: the list stays at
  // one, and reading the unknown name gives false.
  animator->SetBool("LightIsOn", true);
  animator->SetBool(sk::Animator::StringToHash("LightIsOn"), true);
  EXPECT_FALSE(animator->GetBool("LightIsOn"));
  EXPECT_EQ(animator->Parameters.size(), 1u);
  animator->SetBool(sk::Animator::StringToHash("IsBroken"), true);
  EXPECT_TRUE(animator->GetBool("IsBroken"));
}
