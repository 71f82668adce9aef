// Opening sound output with and without a sound card, the listener, temporary sounds at a
// point, running out of sources, and what is left when the device closes under its users.
#include <string>

#include "AudioTestSupport.h"
#include "engine/core/Log.h"

namespace sk {
namespace {

using audiotest::Left;
using audiotest::LoopbackTest;
using audiotest::Rate;
using audiotest::Right;

// Opens devices on real, discarding and loopback output and checks how voices, clips and temporary
// sounds behave on them, including when the device is closed or has no source left. Tones made
// here at the device tests' common rate are the input, and rendered samples, reported play times
// and source counts are the evidence. Time moves in two ways: a discarding device advances sound
// in Update, while a loopback device advances it when samples are rendered. Loopback tests
// therefore render first and then call Update, after which finished sounds have given back their
// sources.
std::shared_ptr<AudioClip> MakeTone(AudioDevice& device, float frequency, float seconds) {
  ToneGenerator::Recipe recipe;
  recipe.Frequency = frequency;
  recipe.Seconds = seconds;
  recipe.SampleRate = Rate;
  return AudioClip::FromTone(device, recipe, "tone");
}

TEST(AudioDeviceOpenTest, DefaultDeviceOrItsDiscardingStandInAlwaysOpens) {
  AudioDevice device;
  ASSERT_TRUE(device.Open());
  // Either backend passes, so the test holds on machines with and without a sound card.
  EXPECT_TRUE(device.Backend() == AudioBackend::Device || device.Backend() == AudioBackend::Discard);
  EXPECT_FALSE(device.BackendName().empty());
  EXPECT_GT(device.SampleRate(), 0);
  // Sounds start and end on either.
  AudioVoice voice(device);
  voice.SetClip(MakeTone(device, 440.0f, 0.05f));
  EXPECT_TRUE(voice.Play());
}

TEST(AudioDeviceOpenTest, MissingOutputDeviceFallsBackToDiscardingInStepWithTheGame) {
  LogCapture log;
  AudioDevice device;
  ASSERT_TRUE(device.Open("no such sound card"));
  EXPECT_EQ(device.Backend(), AudioBackend::Discard);
  EXPECT_NE(device.BackendName().find("discarding"), std::string::npos);
  EXPECT_TRUE(log.Contains("No audio output device 'no such sound card'"));
  // Falling back is reported in the log but does not count as an error.
  EXPECT_TRUE(log.Errors().empty());

  // Sound time passes with game time: a 0.1 s clip plays through 0.05 s and has ended by 0.15 s.
  AudioVoice voice(device);
  voice.SetClip(MakeTone(device, 440.0f, 0.1f));
  ASSERT_TRUE(voice.Play());
  device.Update(0.05f);
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_NEAR(voice.Time(), 0.05f, 0.005f);
  device.Update(0.1f);
  EXPECT_FALSE(voice.IsPlaying());
  // The voice is still alive here; a clip that ends gives its source back without waiting for the
  // voice to be destroyed.
  EXPECT_EQ(device.Sources().InUse(), 0);
}

TEST(AudioDeviceOpenTest, DiscardingDeviceAddsUpShortFrames) {
  AudioDevice device;
  ASSERT_TRUE(device.OpenDiscard(Rate));
  AudioVoice voice(device);
  voice.SetClip(MakeTone(device, 440.0f, 1.0f));
  ASSERT_TRUE(voice.Play());
  // 1000 frames of a fiftieth of a frame each still add up to 20 ms.
  for (int i = 0; i < 1000; ++i) device.Update(1.0f / (50.0f * Rate));
  // These ten steps make 20 ms. The thousand before them are 1/50 of a sample each, together 20
  // samples or 20 / Rate seconds, and the expected time below is the sum of both.
  for (int i = 0; i < 10; ++i) device.Update(0.002f);
  EXPECT_NEAR(voice.Time(), 0.02f + 1000.0f / (50.0f * Rate), 0.001f);
}

TEST(AudioDeviceOpenTest, ClosedDeviceIsASilentNoOp) {
  AudioDevice device;
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.Backend(), AudioBackend::None);
  // A clip can be made on a closed device: it has no buffer but still knows its length.
  auto clip = MakeTone(device, 440.0f, 0.1f);
  EXPECT_EQ(clip->Buffer(), 0u);
  EXPECT_NEAR(clip->Length(), 0.1f, 1e-4f);
  AudioVoice voice(device);
  voice.SetClip(clip);
  EXPECT_FALSE(voice.Play());
  EXPECT_FALSE(device.PlayClipAtPoint(clip, Vec3(0.0f)));
  device.Update(0.1f);
  // Two stereo frames take four floats.
  float out[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_FALSE(device.RenderSamples(out, 2));
}

TEST(AudioDeviceOpenTest, ClosingUnderLiveVoicesAndClipsLeavesThemSilent) {
  AudioDevice device;
  ASSERT_TRUE(device.OpenLoopback(Rate, true));
  auto clip = MakeTone(device, 440.0f, 1.0f);
  // Held by pointer so that it can be destroyed after the device has closed but while the device
  // object still exists.
  auto voice = std::make_unique<AudioVoice>(device);
  voice->SetClip(clip);
  ASSERT_TRUE(voice->Play());
  ASSERT_TRUE(voice->PlayOneShot(clip));
  // Now a voice's clip, its one-shot and a temporary sound are all playing when the device closes.
  ASSERT_TRUE(device.PlayClipAtPoint(clip, Vec3(1.0f, 0.0f, 0.0f)));
  device.Close();
  EXPECT_EQ(clip->Buffer(), 0u);
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_FALSE(voice->Play());
  voice->SetPosition(Vec3(1.0f));
  // Voice and clip are released after Close, so their destructors run against a device that has
  // already dropped what they held.
  voice.reset();
  clip.reset();
  // Reopening gives a working device again.
  ASSERT_TRUE(device.OpenLoopback(Rate, true));
  AudioVoice fresh(device);
  fresh.SetClip(MakeTone(device, 440.0f, 1.0f));
  EXPECT_TRUE(fresh.Play());
}

TEST(AudioDeviceOpenTest, TwoDevicesSideBySideEachPlayTheirOwn) {
  AudioDevice first;
  AudioDevice second;
  ASSERT_TRUE(first.OpenLoopback(Rate, true));
  ASSERT_TRUE(second.OpenLoopback(Rate, true));
  auto low = MakeTone(first, 440.0f, 1.0f);
  auto high = MakeTone(second, 880.0f, 1.0f);
  AudioVoice a(first);
  AudioVoice b(second);
  a.SetClip(low);
  b.SetClip(high);
  ASSERT_TRUE(a.Play());
  ASSERT_TRUE(b.Play());
  audiotest::Recording fromFirst, fromSecond;
  // A quarter of a second in stereo. Dividing before multiplying by 2 keeps the number of floats
  // even, so the buffer ends on a whole frame.
  fromFirst.Samples.resize(size_t(Rate) / 4 * 2);
  fromSecond.Samples.resize(size_t(Rate) / 4 * 2);
  // The devices are rendered one after the other. If they shared playback state, one tone would
  // show up in the other's recording.
  ASSERT_TRUE(first.RenderSamples(fromFirst.Samples.data(), fromFirst.Frames()));
  ASSERT_TRUE(second.RenderSamples(fromSecond.Samples.data(), fromSecond.Frames()));
  EXPECT_NEAR(fromFirst.ZeroCrossingFrequency(Left, 0.02f, 0.25f), 440.0f, 5.0f);
  EXPECT_NEAR(fromSecond.ZeroCrossingFrequency(Left, 0.02f, 0.25f), 880.0f, 9.0f);
}

TEST(AudioDeviceOpenTest, MonoLoopbackRendersOneChannel) {
  AudioDevice device;
  ASSERT_TRUE(device.OpenLoopback(Rate, false));
  EXPECT_EQ(device.OutputChannels(), 1);
  AudioVoice voice(device);
  voice.SetClip(MakeTone(device, 440.0f, 1.0f));
  ASSERT_TRUE(voice.Play());
  audiotest::Recording heard;
  // Must be set before Frames() is used: in mono, Rate / 4 floats are Rate / 4 frames, whereas the
  // recordings above hold two floats per frame.
  heard.Channels = 1;
  heard.Samples.resize(size_t(Rate) / 4);
  ASSERT_TRUE(device.RenderSamples(heard.Samples.data(), heard.Frames()));
  EXPECT_NEAR(heard.ZeroCrossingFrequency(0, 0.02f, 0.25f), 440.0f, 5.0f);
}

class AudioDeviceTest : public LoopbackTest {};

TEST_F(AudioDeviceTest, ClipAtPointPlaysThereAndIsFreedWhenDone) {
  auto clip = MakeTone(Device, 440.0f, 0.2f);
  ASSERT_TRUE(Device.PlayClipAtPoint(clip, Vec3(3.0f, 0.0f, 0.0f), 1.0f));
  EXPECT_EQ(Device.ActiveTemporarySounds(), 1);
  // 0.15 s of the 0.2 s clip, so the sound is still alive at the next Update. The further 0.1 s
  // below takes it to 0.25 s, past its end.
  auto heard = Render(0.15f);
  EXPECT_GT(heard.Rms(Right, 0.03f), 1.5f * heard.Rms(Left, 0.03f));
  Device.Update(0.0f);
  EXPECT_EQ(Device.ActiveTemporarySounds(), 1);  // still playing
  Render(0.1f);
  Device.Update(0.0f);
  EXPECT_EQ(Device.ActiveTemporarySounds(), 0);
  EXPECT_EQ(Device.Sources().InUse(), 0);
}

TEST_F(AudioDeviceTest, ClipAtPointIsQuieterFarAway) {
  auto clip = MakeTone(Device, 440.0f, 1.0f);
  ASSERT_TRUE(Device.PlayClipAtPoint(clip, Vec3(0.0f, 0.0f, 1.0f), 1.0f));
  float near = Render(0.2f).Level(0.03f);
  // The first sound lasts 1 s and would still be heard in the second measurement, so the device is
  // closed and reopened. Closing also empties the clip's buffer, which is why the clip is made
  // again.
  Device.Close();
  ASSERT_TRUE(Device.OpenLoopback(Rate, true));
  clip = MakeTone(Device, 440.0f, 1.0f);
  ASSERT_TRUE(Device.PlayClipAtPoint(clip, Vec3(0.0f, 0.0f, 4.0f), 0.5f));
  float far = Render(0.2f).Level(0.03f);
  // Volume 0.5 times the distance gain 1/4, since 4 m is four times the first distance: 0.125 of
  // the first level.
  EXPECT_NEAR(far / near, 0.5f * 0.25f, 0.01f);
}

TEST_F(AudioDeviceTest, ListenerStateIsKeptAndFramedProperly) {
  // Forward is scaled to length 1. Up loses its part along forward: (0, 1, 1) less (0, 0, 1)
  // leaves (0, 1, 0).
  Device.SetListenerOrientation(Vec3(0.0f, 0.0f, 2.0f), Vec3(0.0f, 1.0f, 1.0f));
  EXPECT_NEAR(glm::length(Device.ListenerForward() - Vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::length(Device.ListenerUp() - Vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-6f);
  // Up along forward says nothing about left and right: ignored.
  Device.SetListenerOrientation(Vec3(1.0f, 0.0f, 0.0f), Vec3(2.0f, 0.0f, 0.0f));
  // The call is dropped as a whole; the forward it passed is not taken over either.
  EXPECT_EQ(Device.ListenerForward(), Vec3(0.0f, 0.0f, 1.0f));
  Device.SetListenerPosition(Vec3(1.0f, 2.0f, 3.0f));
  Device.SetListenerVelocity(Vec3(0.0f, 0.0f, 5.0f));
  Device.SetMasterVolume(2.0f);
  EXPECT_EQ(Device.ListenerPosition(), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(Device.ListenerVelocity(), Vec3(0.0f, 0.0f, 5.0f));
  // A volume of 2 is clamped to 1.
  EXPECT_EQ(Device.MasterVolume(), 1.0f);
}

TEST_F(AudioDeviceTest, MovingListenerHearsTheDopplerShift) {
  // Driving toward a siren at a tenth of the speed of sound: f · (c + v) / c.
  AudioVoice siren(Device);
  siren.SetClip(MakeTone(Device, 440.0f, 1.0f));
  siren.SetSpatialBlend(1.0f);
  siren.SetPosition(Vec3(0.0f, 0.0f, 20.0f));
  // The siren is ahead at +z, so this velocity points toward it. No position changes while
  // rendering; the velocity alone raises the pitch, from 440 Hz to 484 Hz.
  Device.SetListenerVelocity(Vec3(0.0f, 0.0f, 34.33f));
  ASSERT_TRUE(siren.Play());
  EXPECT_NEAR(Render(0.3f).ZeroCrossingFrequency(Left, 0.05f, 0.3f), 440.0f * 1.1f, 5.0f);
}

class AudioDeviceSourceLimitTest : public ::testing::Test {
 protected:
  // Opens with a limit of 4 sources so that a handful of sounds uses them up. A failed ASSERT here
  // keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(Device.OpenLoopback(Rate, true, 4)); }
  AudioDevice Device;
};

TEST_F(AudioDeviceSourceLimitTest, RunningOutSkipsSoundsLogsOnceAndRecovers) {
  LogCapture log;
  auto clip = MakeTone(Device, 440.0f, 0.1f);
  EXPECT_EQ(Device.Sources().Limit(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Device.PlayClipAtPoint(clip, Vec3(0.0f)));
  EXPECT_FALSE(Device.PlayClipAtPoint(clip, Vec3(0.0f)));
  AudioVoice voice(Device);
  voice.SetClip(clip);
  EXPECT_FALSE(voice.Play());
  EXPECT_FALSE(voice.PlayOneShot(clip));
  EXPECT_FALSE(voice.IsPlaying());
  // The fifth clip at a point, the voice's Play and its PlayOneShot were each refused.
  EXPECT_EQ(Device.SkippedSounds(), 3);
  int warnings = 0;
  // Adds 1 for a matching line, so three refusals must have produced one warning between them.
  for (const LogLine& line : log.Lines()) warnings += line.Text.find("sources are in use") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Device.ActiveTemporarySounds(), 4);

  // Renders 0.2 s, twice the clip's length, so all four sounds are over when Update frees them and
  // the voice refused before can start.
  Device.Render(Rate / 5);
  Device.Update(0.0f);
  EXPECT_EQ(Device.ActiveTemporarySounds(), 0);
  EXPECT_EQ(Device.Sources().InUse(), 0);
  EXPECT_TRUE(voice.Play());
}

TEST_F(AudioDeviceSourceLimitTest, BlendedVoiceNeedsBothSourcesOrDoesNotStart) {
  auto clip = MakeTone(Device, 440.0f, 1.0f);
  AudioVoice hog(Device);
  // One voice can hold several one-shots, each on its own source. Three of them leave one of the
  // four free.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(hog.PlayOneShot(clip));
  AudioVoice blended(Device);
  blended.SetClip(clip);
  blended.SetSpatialBlend(0.5f);
  EXPECT_FALSE(blended.Play());
  EXPECT_EQ(Device.Sources().InUse(), 3);  // the one it got went back
  // Fully 3D needs a single source, so the one left is enough, where a half blend needed two.
  blended.SetSpatialBlend(1.0f);
  EXPECT_TRUE(blended.Play());
}

}  // namespace
}  // namespace sk
