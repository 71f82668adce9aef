// Audio sources on scene objects, heard through the audio module: playing on their object,
// following it, being silenced by disabling, PlayOnAwake, one-shots, mute and the Doppler
// shift of a moving object.
#include <ostream>

#include "AudioSceneTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace sk {
namespace {

using audiotest::Audible;
using audiotest::AudioSceneTest;
using audiotest::Left;
using audiotest::Recording;
using audiotest::Right;
using audiotest::Silent;

using AudioSourceTest = AudioSceneTest;

// Plays sources on scene objects and checks, from the rendered sound and the reported state, that
// they follow their object, their fields and their enabled state. Source3D makes a looping 3D
// source from a tone name that gives shape, frequency and seconds, and Run then steps the engine
// and mixes the sound of those frames. Changes to fields and transforms reach the voice when a
// frame runs, so a test changes something, calls Run and measures after that. Sources start by
// themselves on their first frame unless PlayOnAwake is cleared or Stop is called before it.
TEST_F(AudioSourceTest, ToneOnAnObjectIsHeardAtItsFrequency) {
  AudioSource* source = Source3D("tone:sine:440:1.0", Vec3(0.0f, 0.0f, 2.0f));
  auto heard = Run(0.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_GT(heard.Level(0.05f), Audible);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.5f), 440.0f, 4.0f);
  // In front of the listener: both ears alike.
  EXPECT_NEAR(heard.Rms(Left, 0.05f) / heard.Rms(Right, 0.05f), 1.0f, 0.05f);
}

struct SideCase {
  const char* Name;
  Vec3 Position;
  // A channel index, Left or Right, used directly to read the recording.
  int LouderChannel;
};

void PrintTo(const SideCase& c, std::ostream* out) { *out << c.Name; }

class AudioSourceSideTest : public AudioSceneTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(AudioSourceSideTest, ObjectToOneSideIsLouderInThatEar) {
  Source3D("tone:sine:440:1.0", GetParam().Position);
  auto heard = Run(0.3f);
  const int louder = GetParam().LouderChannel;
  EXPECT_GT(heard.Rms(louder, 0.05f), Audible);
  // 1 - louder picks the opposite ear, which relies on Left and Right being 0 and 1. The factor of
  // 1.5 asks for a clear difference, not just any.
  EXPECT_GT(heard.Rms(louder, 0.05f), 1.5f * heard.Rms(1 - louder, 0.05f))
      << "left " << heard.Rms(Left, 0.05f) << ", right " << heard.Rms(Right, 0.05f);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sides, AudioSourceSideTest,
                         ::testing::Values(SideCase{"Right", Vec3(3.0f, 0.0f, 0.0f), Right},
                                           SideCase{"Left", Vec3(-3.0f, 0.0f, 0.0f), Left},
                                           SideCase{"RightAndAhead", Vec3(2.0f, 0.0f, 2.0f), Right},
                                           SideCase{"LeftAndBehind", Vec3(-2.0f, 0.0f, -2.0f), Left}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AudioSourceTest, SourceFollowsItsObjectWhileItPlays) {
  AudioSource* source = Source3D("tone:sine:440:2.0", Vec3(-3.0f, 0.0f, 0.0f));
  auto before = Run(0.3f);
  ASSERT_GT(before.Rms(Left, 0.05f), 1.5f * before.Rms(Right, 0.05f));

  // Moving a parent moves the sound too: the source follows its world position.
  GameObject* rig = GameObject::Create("Rig");
  // The rig is still at the origin here, so parenting leaves the source at x = -3. Moving the rig
  // by 6 then carries it to x = 3, on the other side of the listener.
  source->GetTransform().SetParent(&rig->GetTransform());
  rig->GetTransform().SetPosition(Vec3(6.0f, 0.0f, 0.0f));
  ASSERT_NEAR(source->GetTransform().Position().x, 3.0f, 1e-5f);
  auto after = Run(0.3f);
  EXPECT_GT(after.Rms(Right, 0.05f), 1.5f * after.Rms(Left, 0.05f))
      << "left " << after.Rms(Left, 0.05f) << ", right " << after.Rms(Right, 0.05f);
  EXPECT_TRUE(source->IsPlaying());  // moved, not restarted or stopped
}

TEST_F(AudioSourceTest, DisabledSourceIsSilentAndResumesNothing) {
  AudioSource* source = Source3D("tone:sine:440:1.0", Vec3(0.0f, 0.0f, 2.0f));
  // Off so that enabling the source again below has no reason to start it; what is tested is that
  // the earlier Play is not resumed.
  source->PlayOnAwake = false;
  source->Play();
  ASSERT_GT(Run(0.2f).Level(0.05f), Audible);

  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  // Level() without a start time covers the whole run, so the sound must be gone from the first
  // sample after disabling.
  EXPECT_LT(Run(0.2f).Level(), Silent);

  source->SetEnabled(true);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_LT(Run(0.2f).Level(), Silent);
  // Disabling has to hand the source back to the device, not just turn it down.
  EXPECT_EQ(Audio.Device().Sources().InUse(), 0);
}

TEST_F(AudioSourceTest, SourceOnAnInactiveObjectIsSilentAndCannotBePlayed) {
  AudioSource* source = Source3D("tone:sine:440:1.0", Vec3(0.0f, 0.0f, 2.0f));
  source->GetGameObject().SetActive(false);
  LogCapture capture;
  // Both ways of playing are refused while the object is inactive, and the refusal is logged.
  source->Play();
  source->PlayOneShot(AudioSystem::Asset("tone:sine:880:0.2"));
  EXPECT_TRUE(capture.Contains("cannot play"));
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_LT(Run(0.3f).Level(), Silent);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsAtStart) {
  AudioSource* source = Source3D("tone:sine:440:1.0", Vec3(0.0f, 0.0f, 2.0f));
  ASSERT_TRUE(source->PlayOnAwake);   // the default
  EXPECT_FALSE(source->IsPlaying());  // fields set after AddComponent still count
  auto heard = Run(0.2f);
  EXPECT_TRUE(source->IsPlaying());
  // Measured from time 0: the sound has to begin in the very first frames.
  EXPECT_GT(heard.Level(0.0f, 0.1f), Audible);
}

TEST_F(AudioSourceTest, WithoutPlayOnAwakeASourceWaitsForPlay) {
  AudioSource* source = Source3D("tone:sine:440:1.0", Vec3(0.0f, 0.0f, 2.0f));
  source->PlayOnAwake = false;
  EXPECT_LT(Run(0.2f).Level(), Silent);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_GT(Run(0.2f).Level(0.05f), Audible);
}

TEST_F(AudioSourceTest, StopBeforeStartCancelsPlayOnAwake) {
  // Game code that adds a source, sets its clip and stops it wants it silent.
  AudioSource* source = Source3D("tone:sine:440:1.0", Vec3(0.0f, 0.0f, 2.0f));
  // No frame has run yet, so nothing is playing; the call has to cancel the start still to come.
  source->Stop();
  EXPECT_LT(Run(0.2f).Level(), Silent);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ActivatingTheObjectAgainPlaysItAfresh) {
  AudioSource* source = Source3D("tone:sine:440:5.0", Vec3(0.0f, 0.0f, 2.0f));
  Run(0.5f);
  // The clip lasts 5 s, so the play time cannot have wrapped round after half a second.
  ASSERT_GT(source->Time(), 0.4f);
  source->GetGameObject().SetActive(false);
  Run(0.1f);
  source->GetGameObject().SetActive(true);
  // Checked before another frame runs: activating the object again starts the source at once,
  // unlike its first start, which waits for a frame.
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_LT(source->Time(), 0.05f);  // from the beginning, not resumed
  EXPECT_GT(Run(0.2f).Level(0.05f), Audible);
}

TEST_F(AudioSourceTest, ObjectCreatedInactivePlaysWhenActivated) {
  // Built by hand because Source3D adds its component to an active object, and here the object
  // must be inactive before the source exists.
  GameObject* object = GameObject::Create("Applause");
  object->SetActive(false);
  auto* source = object->AddComponent<AudioSource>();
  source->Clip = AudioSystem::Asset("tone:square:330:1.0");
  EXPECT_LT(Run(0.2f).Level(), Silent);
  object->SetActive(true);
  EXPECT_GT(Run(0.2f).Level(0.05f), Audible);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, NonLoopingClipEndsAndFreesItsSources) {
  AudioSource* source = Source3D("tone:sine:440:0.25", Vec3(0.0f, 0.0f, 2.0f));
  // Source3D turns looping on, so it has to be turned off for the clip to end.
  source->Loop = false;
  auto heard = Run(0.5f);
  // The 0.25 s clip is measured well inside its length, then again from 0.3 s on, when it must be
  // over.
  EXPECT_GT(heard.Level(0.05f, 0.2f), Audible);
  EXPECT_LT(heard.Level(0.3f), Silent);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(Audio.Device().Sources().InUse(), 0);
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStopping) {
  AudioSource* source = Source3D("tone:sine:440:1.0", Vec3(0.0f, 0.0f, 2.0f));
  ASSERT_GT(Run(0.2f).Level(0.05f), Audible);
  source->Mute = true;
  auto muted = Run(0.2f);
  EXPECT_LT(muted.Level(1.0f / 60.0f), Silent);  // from the frame after the change
  EXPECT_TRUE(source->IsPlaying());
  source->Mute = false;
  EXPECT_GT(Run(0.2f).Level(0.05f), Audible);
}

TEST_F(AudioSourceTest, FieldsChangedWhilePlayingAreHeard) {
  AudioSource* source = Source3D("tone:sine:440:2.0", Vec3(0.0f, 0.0f, 2.0f));
  auto normal = Run(0.3f);
  // Doubling the pitch doubles the frequency, 440 Hz to 880 Hz. Halving the volume halves the
  // level, which is why it is compared with the run before.
  source->Pitch = 2.0f;
  source->Volume = 0.5f;
  auto changed = Run(0.3f);
  EXPECT_NEAR(changed.ZeroCrossingFrequency(Left, 0.05f, 0.3f), 880.0f, 9.0f);
  EXPECT_NEAR(changed.Level(0.05f) / normal.Level(0.05f), 0.5f, 0.03f);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsItAndPlayPlaysTheNewOne) {
  AudioSource* source = Source3D("tone:sine:440:2.0", Vec3(0.0f, 0.0f, 2.0f));
  Run(0.2f);
  source->Clip = AudioSystem::Asset("tone:sine:660:2.0");
  EXPECT_LT(Run(0.2f).Level(1.0f / 60.0f), Silent);
  EXPECT_FALSE(source->IsPlaying());
  // A new clip does not start by itself, even with PlayOnAwake on; it takes a call to Play.
  source->Play();
  EXPECT_NEAR(Run(0.3f).ZeroCrossingFrequency(Left, 0.05f, 0.3f), 660.0f, 6.0f);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
  AudioSource* source = Source3D("tone:sine:440:5.0", Vec3(0.0f, 0.0f, 2.0f));
  Run(0.5f);
  source->Pause();
  // Read after Pause, so this is the held place that the time must keep through 0.3 s of frames.
  const float heldAt = source->Time();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->IsPaused());
  EXPECT_LT(Run(0.3f).Level(), Silent);
  EXPECT_NEAR(source->Time(), heldAt, 0.01f);
  source->UnPause();
  EXPECT_GT(Run(0.2f).Level(0.05f), Audible);
  // Only the 0.2 s since UnPause are added; the paused time does not count. The tolerance is just
  // under two frames.
  EXPECT_NEAR(source->Time(), heldAt + 0.2f, 0.03f);
}

TEST_F(AudioSourceTest, OneShotPlaysAtTheSourceWithoutItsClip) {
  AudioSource* source = Source3D("tone:sine:440:0.1", Vec3(3.0f, 0.0f, 0.0f));
  // Keeps the source's own 440 Hz clip from sounding, so all that is heard comes from the
  // one-shot.
  source->PlayOnAwake = false;
  // Three frames, so the source has been through its start before the one-shot is played.
  Run(0.05f);
  source->PlayOneShot(AudioSystem::Asset("tone:sine:1000:0.2"), 1.0f);
  ASSERT_NE(source->Voice(), nullptr);
  EXPECT_EQ(source->Voice()->ActiveOneShots(), 1);
  EXPECT_FALSE(source->IsPlaying());  // a one-shot is not the source's clip
  auto heard = Run(0.4f);
  EXPECT_GT(heard.Amplitude(Right, 1000.0f, 0.02f, 0.18f), 0.05f);
  EXPECT_GT(heard.Rms(Right, 0.02f, 0.18f), 1.5f * heard.Rms(Left, 0.02f, 0.18f));
  // The one-shot lasts 0.2 s and is silent after it although Source3D set Loop: looping applies to
  // the source's clip, not to one-shots.
  EXPECT_LT(heard.Level(0.25f), Silent);
  EXPECT_EQ(source->Voice()->ActiveOneShots(), 0);
}

TEST_F(AudioSourceTest, OneShotVolumeScaleAndStopEndsIt) {
  AudioSource* source = Source3D("tone:sine:440:0.1", Vec3(0.0f, 0.0f, 1.0f));
  source->PlayOnAwake = false;
  Run(0.05f);
  source->PlayOneShot(AudioSystem::Asset("tone:sine:1000:2.0"), 1.0f);
  float full = Run(0.2f).Level(0.05f);
  // The one-shot lasts 2 s, so without this it would still sound during the second measurement and
  // spoil the ratio.
  source->Stop();
  Run(0.05f);
  source->PlayOneShot(AudioSystem::Asset("tone:sine:1000:2.0"), 0.25f);
  float quarter = Run(0.2f).Level(0.05f);
  ASSERT_GT(full, Audible);
  EXPECT_NEAR(quarter / full, 0.25f, 0.02f);
  source->Stop();
  EXPECT_LT(Run(0.1f).Level(1.0f / 60.0f), Silent);
}

TEST_F(AudioSourceTest, ApproachingObjectIsHeardHigherAndPassesItsVelocity) {
  // 50 m/s toward the listener: 440 Hz × 343.3 / (343.3 − 50) ≈ 515 Hz.
  AudioSource* source = Source3D("tone:sine:440:5.0", Vec3(0.0f, 0.0f, 40.0f));
  // The object moves from 40 m to 20 m and so stays within this distance throughout.
  source->MinDistance = 50.0f;  // keep the level steady while it comes closer
  Transform& transform = source->GetTransform();
  // One frame at rest first, so the next one has an earlier position to work out the velocity
  // from.
  Run(1.0f / 60.0f);
  Recording heard;
  for (int frame = 0; frame < 24; ++frame) {
    // 50 m/s at 60 frames a second is about 0.83 m a frame; 24 frames cover 20 m in 0.4 s.
    transform.SetPosition(transform.Position() - Vec3(0.0f, 0.0f, 50.0f / 60.0f));
    auto part = Run(1.0f / 60.0f);
    // The single-frame recordings are joined into one stretch, since 1/60 s is too short to
    // measure a frequency closely.
    heard.Samples.insert(heard.Samples.end(), part.Samples.begin(), part.Samples.end());
  }
  ASSERT_NE(source->Voice(), nullptr);
  EXPECT_NEAR(source->Voice()->Velocity().z, -50.0f, 0.01f);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.4f), 440.0f * 343.3f / 293.3f, 6.0f);

  // Put back 30 m in one frame: a teleport, not 1800 m/s.
  transform.SetPosition(Vec3(0.0f, 0.0f, 50.0f));
  Run(1.0f / 60.0f);
  // The jump gives a velocity of exactly zero, not one capped at some top speed, so it causes no
  // pitch shift.
  EXPECT_EQ(source->Voice()->Velocity(), Vec3(0.0f));
}

}  // namespace
}  // namespace sk
