// The listener: the device hears from the active AudioListener's object, following its
// position and turning with it; one listener at a time, the latest enabled.
#include "AudioSceneTestSupport.h"
#include "engine/core/Log.h"

namespace sk {
namespace {

using audiotest::AudioSceneTest;
using audiotest::Left;
using audiotest::Recording;
using audiotest::Right;
using audiotest::Yaw;

// Which ear hears more, by a clear margin; -1 when neither does.
int LouderEar(const Recording& heard) {
  float left = heard.Rms(Left, 0.05f);
  float right = heard.Rms(Right, 0.05f);
  if (left > 1.5f * right) return Left;
  if (right > 1.5f * left) return Right;
  return -1;
}

using AudioListenerTest = AudioSceneTest;

TEST_F(AudioListenerTest, MovingTheListenerChangesThePanning) {
  // The source stands at x = 3; the listener walks from the origin to x = 6 past it.
  Source3D("tone:sine:440:5.0", Vec3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(LouderEar(Run(0.3f)), Right);
  ListenerObject->GetTransform().SetPosition(Vec3(6.0f, 0.0f, 0.0f));
  EXPECT_EQ(LouderEar(Run(0.3f)), Left);
  EXPECT_EQ(Audio.Device().ListenerPosition(), Vec3(6.0f, 0.0f, 0.0f));
}

TEST_F(AudioListenerTest, ListenerOnAChildFollowsItsParentsTurn) {
  // A camera on a car: the car turns around, the camera with it, and what was on the right
  // is now on the left.
  GameObject* car = GameObject::Create("Car");
  ListenerObject->GetTransform().SetParent(&car->GetTransform());
  ListenerObject->GetTransform().SetLocalPosition(Vec3(0.0f, 1.0f, -2.0f));
  car->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 2.0f));  // the listener stands at the origin
  Source3D("tone:sine:440:5.0", Vec3(3.0f, 1.0f, 0.0f));
  EXPECT_EQ(LouderEar(Run(0.3f)), Right);

  car->GetTransform().SetPositionAndRotation(Vec3(0.0f, 0.0f, -2.0f), Yaw(180.0f));
  auto turned = Run(0.3f);
  EXPECT_EQ(LouderEar(turned), Left);
  EXPECT_NEAR(Audio.Device().ListenerPosition().z, 0.0f, 1e-5f);
  EXPECT_NEAR(Audio.Device().ListenerForward().z, -1.0f, 1e-5f);
  EXPECT_NEAR(Audio.Device().ListenerUp().y, 1.0f, 1e-5f);
}

TEST_F(AudioListenerTest, ListenerVelocityComesFromItsMotion) {
  Run(1.0f / 60.0f);
  for (int frame = 0; frame < 5; ++frame) {
    ListenerObject->GetTransform().SetPosition(ListenerObject->GetTransform().Position() + Vec3(0.5f, 0.0f, 0.0f));
    Run(1.0f / 60.0f);
  }
  EXPECT_NEAR(Audio.Device().ListenerVelocity().x, 30.0f, 0.01f);  // 0.5 m a 1/60 s frame
  Run(1.0f / 60.0f);
  EXPECT_NEAR(Audio.Device().ListenerVelocity().x, 0.0f, 1e-5f);  // standing still again
}

TEST_F(AudioListenerTest, LatestEnabledListenerIsHeardAndDisablingItHandsBack) {
  Source3D("tone:sine:440:5.0", Vec3(3.0f, 0.0f, 0.0f));
  GameObject* other = GameObject::Create("OtherCamera");
  other->GetTransform().SetPosition(Vec3(6.0f, 0.0f, 0.0f));
  LogCapture capture;
  auto* second = other->AddComponent<AudioListener>();
  EXPECT_TRUE(capture.Contains("OtherCamera"));
  EXPECT_TRUE(capture.Contains("'Listener'"));
  EXPECT_TRUE(capture.Errors().empty());  // information, not an error
  EXPECT_EQ(Audio.ActiveListener(), second);
  EXPECT_TRUE(second->IsActiveListener());
  EXPECT_FALSE(Listener->IsActiveListener());
  EXPECT_EQ(LouderEar(Run(0.3f)), Left);  // heard from x = 6

  second->SetEnabled(false);
  EXPECT_EQ(Audio.ActiveListener(), Listener);
  EXPECT_EQ(LouderEar(Run(0.3f)), Right);  // from the origin again

  // Enabling the first again while it is the only one says nothing.
  LogCapture quiet;
  Listener->SetEnabled(false);
  Listener->SetEnabled(true);
  EXPECT_FALSE(quiet.Contains("AudioListener enabled while"));
}

TEST_F(AudioListenerTest, DestroyedListenerIsNoLongerUsed) {
  GameObject* other = GameObject::Create("OtherCamera");
  other->GetTransform().SetPosition(Vec3(6.0f, 0.0f, 0.0f));
  other->AddComponent<AudioListener>();
  Run(1.0f / 60.0f);
  GameObject::Destroy(other);
  Run(1.0f / 60.0f);
  EXPECT_EQ(Audio.ActiveListener(), Listener);
  Source3D("tone:sine:440:5.0", Vec3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(LouderEar(Run(0.3f)), Right);
}

}  // namespace
}  // namespace sk
