// A voice heard through the loopback device: level, pitch, panning, distance, blend, loop,
// seek, pause and one-shots, measured on what OpenAL actually mixed.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <ostream>
#include <string>

#include "AudioTestSupport.h"
#include "engine/core/Log.h"

namespace sk {
namespace {

using audiotest::Left;
using audiotest::LoopbackTest;
using audiotest::Right;

// For scale, a sine of amplitude 0.5, as Tone makes it, has an RMS of about 0.35 when heard at
// full level.
constexpr float Audible = 0.01f;  // RMS above this is a sound, not rounding noise

// The loopback device mixes only when Render is called, so a test decides exactly how much time
// passes between two calls on a voice. Voices are built on the fixture's Device and kept as locals
// of the test, which are destroyed before the fixture is.
class AudioVoiceTest : public LoopbackTest {
 protected:
  // A voice playing `clip` fully 3D at `position`.
  std::unique_ptr<AudioVoice> Voice3D(std::shared_ptr<AudioClip> clip, const Vec3& position) {
    // The voice is returned without being started, so a test can still set pitch, loop, time or
    // rolloff before it calls Play.
    auto voice = std::make_unique<AudioVoice>(Device);
    voice->SetClip(std::move(clip));
    voice->SetSpatialBlend(1.0f);
    voice->SetPosition(position);
    return voice;
  }
};

TEST_F(AudioVoiceTest, ToneThroughA3DSourceIsHeardAtItsFrequency) {
  auto voice = Voice3D(Tone(440.0f, 1.0f), Vec3(0.0f, 0.0f, 2.0f));
  ASSERT_TRUE(voice->Play());
  EXPECT_TRUE(voice->IsPlaying());
  auto heard = Render(0.5f);
  EXPECT_GT(heard.Level(0.05f), Audible);
  // The window holds about 198 cycles. The frequency comes from the distance between the first and
  // last upward crossing, so the error of one sample at either end hardly counts.
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.5f), 440.0f, 4.0f);
}

struct PitchCase {
  float Pitch;
  // The clip's frequency times the pitch: 440 Hz at pitch 1.5 gives 660 Hz.
  float Expected;  // Hz, for a 440 Hz clip
};

void PrintTo(const PitchCase& c, std::ostream* out) { *out << "pitch " << c.Pitch; }

class AudioVoicePitchTest : public AudioVoiceTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(AudioVoicePitchTest, FrequencyFollowsPitch) {
  // Pitch also shortens the sound. At pitch 2 this 2 s clip lasts 1 s, still longer than the half
  // second rendered.
  auto voice = Voice3D(Tone(440.0f, 2.0f), Vec3(0.0f, 0.0f, 2.0f));
  voice->SetPitch(GetParam().Pitch);
  ASSERT_TRUE(voice->Play());
  auto heard = Render(0.5f);
  float measured = heard.ZeroCrossingFrequency(Left, 0.05f, 0.5f);
  EXPECT_NEAR(measured, GetParam().Expected, GetParam().Expected * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Pitches, AudioVoicePitchTest,
                         ::testing::Values(PitchCase{1.0f, 440.0f}, PitchCase{2.0f, 880.0f}, PitchCase{0.5f, 220.0f},
                                           PitchCase{1.5f, 660.0f}));

TEST_F(AudioVoiceTest, PitchChangeWhilePlayingIsHeardAtOnce) {
  auto voice = Voice3D(Tone(440.0f, 2.0f), Vec3(0.0f, 0.0f, 2.0f));
  ASSERT_TRUE(voice->Play());
  Render(0.2f);
  voice->SetPitch(2.0f);
  // Measuring starts 20 ms after the change. A pitch applied only at the next Play would leave 440
  // Hz here.
  auto heard = Render(0.3f);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.02f, 0.3f), 880.0f, 9.0f);
}

// Listener orientation × source position → which ear hears it louder.
struct PanCase {
  const char* Name;
  Quat ListenerRotation;
  Vec3 Source;
  int LouderChannel;
};

void PrintTo(const PanCase& c, std::ostream* out) { *out << c.Name; }

class AudioVoicePanTest : public AudioVoiceTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(AudioVoicePanTest, SourceIsLouderOnTheListenersSideOfIt) {
  const PanCase& pan = GetParam();
  // Rotates the listener and not the source, so the source keeps its world position while the side
  // it is heard on changes.
  Device.SetListenerRotation(pan.ListenerRotation);
  auto voice = Voice3D(Tone(440.0f, 1.0f), pan.Source);
  ASSERT_TRUE(voice->Play());
  auto heard = Render(0.3f);
  // Left is 0 and Right is 1, so subtracting from 1 gives the other ear.
  int quieter = 1 - pan.LouderChannel;
  EXPECT_GT(heard.Rms(pan.LouderChannel, 0.05f), Audible);
  EXPECT_GT(heard.Rms(pan.LouderChannel, 0.05f), 1.5f * heard.Rms(quieter, 0.05f))
      << pan.Name << ": left " << heard.Rms(Left, 0.05f) << ", right " << heard.Rms(Right, 0.05f);
}

// A positive angle about +y turns +z toward +x, so Yaw(90) faces +x. The helper takes degrees
// because glm's angleAxis wants radians.
Quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0.0f, 1.0f, 0.0f)); }

// These cases fix the handedness of the world: facing +z with +y up, +x is on the right. In
// OpenAL's own right-handed coordinates the same listener would have +x on the left, so a lost or
// doubled mirroring in the device swaps the ears and fails here.
INSTANTIATE_TEST_SUITE_P(
    Sides, AudioVoicePanTest,
    ::testing::Values(PanCase{"facing +z, source at +x", Yaw(0.0f), Vec3(3.0f, 0.0f, 0.0f), Right},
                      PanCase{"facing +z, source at -x", Yaw(0.0f), Vec3(-3.0f, 0.0f, 0.0f), Left},
                      PanCase{"facing -z, source at +x", Yaw(180.0f), Vec3(3.0f, 0.0f, 0.0f), Left},
                      // Turning toward +x puts +z on the listener's left.
                      PanCase{"facing +x, source at +z", Yaw(90.0f), Vec3(0.0f, 0.0f, 3.0f), Left},
                      PanCase{"facing +x, source at -z", Yaw(90.0f), Vec3(0.0f, 0.0f, -3.0f), Right}),
    [](const ::testing::TestParamInfo<PanCase>& info) { return std::to_string(info.index); });

TEST_F(AudioVoiceTest, ListenerPositionMovesThePanning) {
  // The source is at +x of the world origin but at -x of a listener standing further right.
  Device.SetListenerPosition(Vec3(10.0f, 0.0f, 0.0f));
  auto voice = Voice3D(Tone(440.0f, 1.0f), Vec3(3.0f, 0.0f, 0.0f));
  ASSERT_TRUE(voice->Play());
  auto heard = Render(0.3f);
  EXPECT_GT(heard.Rms(Left, 0.05f), 1.5f * heard.Rms(Right, 0.05f));
}

// Loudness at a distance relative to loudness at the minimum distance.
struct DistanceCase {
  const char* Name;
  AudioRolloff Rolloff;
  float MinDistance;
  float MaxDistance;
  float Distance;
  // A ratio to the level at MinDistance, so it depends neither on the loudness of the tone nor on
  // how OpenAL pans a source straight ahead.
  float ExpectedGain;
};

void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.Name; }

class AudioVoiceDistanceTest : public AudioVoiceTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(AudioVoiceDistanceTest, LoudnessFallsOffWithDistance) {
  const DistanceCase& c = GetParam();
  // Each distance gets a fresh voice that plays the tone from its start, so the two levels differ
  // by distance alone.
  auto levelAt = [&](float distance) {
    auto voice = Voice3D(Tone(440.0f, 1.0f), Vec3(0.0f, 0.0f, distance));
    voice->SetRolloff(c.Rolloff);
    voice->SetMinDistance(c.MinDistance);
    voice->SetMaxDistance(c.MaxDistance);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
    // float.
    EXPECT_TRUE(voice->Play());
    float level = Render(0.3f).Level(0.05f);
    voice->Stop();
    // Lets the stopped voice fade out of the mix, so that its tail is not measured as part of the
    // next level.
    Render(0.05f);
    return level;
  };
  float full = levelAt(c.MinDistance);
  ASSERT_GT(full, Audible);
  EXPECT_NEAR(levelAt(c.Distance) / full, c.ExpectedGain, 0.02f) << c.Name;
}

// Logarithmic gain is min / distance, with the distance held between min and max: 1 / 4 gives
// 0.25, and at 16 with a max of 4 it stays 0.25 instead of 1 / 16. Linear gain is (max - distance)
// / (max - min): (11 - 6) / (11 - 1) gives 0.5, and at 30 it stops at 0 instead of going negative.
INSTANTIATE_TEST_SUITE_P(
    Rolloffs, AudioVoiceDistanceTest,
    ::testing::Values(DistanceCase{"log, 4 x min", AudioRolloff::Logarithmic, 1.0f, 500.0f, 4.0f, 0.25f},
                      DistanceCase{"log, inside min", AudioRolloff::Logarithmic, 2.0f, 500.0f, 1.0f, 1.0f},
                      DistanceCase{"log, past max holds", AudioRolloff::Logarithmic, 1.0f, 4.0f, 16.0f, 0.25f},
                      DistanceCase{"linear, halfway", AudioRolloff::Linear, 1.0f, 11.0f, 6.0f, 0.5f},
                      DistanceCase{"linear, at max", AudioRolloff::Linear, 1.0f, 11.0f, 11.0f, 0.0f},
                      DistanceCase{"linear, past max", AudioRolloff::Linear, 1.0f, 11.0f, 30.0f, 0.0f}),
    [](const ::testing::TestParamInfo<DistanceCase>& info) { return std::to_string(info.index); });

// Ways to make a sound quieter, each against the same sound at full volume.
struct VolumeCase {
  const char* Name;
  // Must start the sound itself, by Play or PlayOneShot, since the test does not. It is given the
  // device, the voice and the clip so that a case can turn down whichever of them it is about.
  std::function<void(AudioDevice&, AudioVoice&, std::shared_ptr<AudioClip>)> Start;
  float ExpectedGain;
};

void PrintTo(const VolumeCase& c, std::ostream* out) { *out << c.Name; }

class AudioVoiceVolumeTest : public AudioVoiceTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioVoiceVolumeTest, LevelScalesWithVolume) {
  auto clip = Tone(440.0f, 1.0f);
  float full = 0.0f;
  {
    // The reference voice lives only in this block. It has the same clip and position as the one
    // under test, so the ratio of the two levels shows the volume alone.
    auto voice = Voice3D(clip, Vec3(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(voice->Play());
    full = Render(0.3f).Level(0.05f);
  }
  // The reference was destroyed while still playing. This short render takes up what is left of it
  // in the mix before the next voice starts.
  Render(0.05f);
  ASSERT_GT(full, Audible);
  auto voice = Voice3D(clip, Vec3(0.0f, 0.0f, 1.0f));
  GetParam().Start(Device, *voice, clip);
  auto heard = Render(0.3f);
  // Silence is checked by the peak over the whole recording, the first 50 ms included, so that
  // even a click at the start fails. The other gains are compared by level after the start.
  if (GetParam().ExpectedGain == 0.0f) {
    EXPECT_LT(heard.Peak(), 1e-6f) << GetParam().Name;
  } else {
    EXPECT_NEAR(heard.Level(0.05f) / full, GetParam().ExpectedGain, 0.02f) << GetParam().Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Volumes, AudioVoiceVolumeTest,
                         ::testing::Values(VolumeCase{"voice volume 0",
                                                      [](AudioDevice&, AudioVoice& v, std::shared_ptr<AudioClip>) {
                                                        v.SetVolume(0.0f);
                                                        v.Play();
                                                      },
                                                      0.0f},
                                           VolumeCase{"voice volume 0.5",
                                                      [](AudioDevice&, AudioVoice& v, std::shared_ptr<AudioClip>) {
                                                        v.SetVolume(0.5f);
                                                        v.Play();
                                                      },
                                                      0.5f},
                                           VolumeCase{"volume lowered while playing",
                                                      [](AudioDevice&, AudioVoice& v, std::shared_ptr<AudioClip>) {
                                                        v.Play();
                                                        // Nothing is rendered between the two calls, so the
                                                        // sound is never mixed at full volume and the whole
                                                        // recording is at 0.25.
                                                        v.SetVolume(0.25f);
                                                      },
                                                      0.25f},
                                           VolumeCase{"volume above 1 is full",
                                                      [](AudioDevice&, AudioVoice& v, std::shared_ptr<AudioClip>) {
                                                        // Volume is limited to 1, so 3.0 gives the same
                                                        // level as the reference and not three times as
                                                        // much.
                                                        v.SetVolume(3.0f);
                                                        v.Play();
                                                      },
                                                      1.0f},
                                           VolumeCase{"master volume 0",
                                                      [](AudioDevice& d, AudioVoice& v, std::shared_ptr<AudioClip>) {
                                                        // The master volume belongs to the device.
                                                        // GoogleTest builds a new fixture, and with it a new
                                                        // device, for each test, so the setting does not
                                                        // reach other cases.
                                                        d.SetMasterVolume(0.0f);
                                                        v.Play();
                                                      },
                                                      0.0f},
                                           VolumeCase{"master volume 0.5",
                                                      [](AudioDevice& d, AudioVoice& v, std::shared_ptr<AudioClip>) {
                                                        d.SetMasterVolume(0.5f);
                                                        v.Play();
                                                      },
                                                      0.5f},
                                           VolumeCase{"one-shot at scale 0.5",
                                                      [](AudioDevice&, AudioVoice& v, std::shared_ptr<AudioClip> clip) {
                                                        // Play is not called, so the voice's own clip stays
                                                        // silent and only the one-shot is measured.
                                                        v.PlayOneShot(clip, 0.5f);
                                                      },
                                                      0.5f},
                                           VolumeCase{"one-shot of a voice at volume 0",
                                                      [](AudioDevice&, AudioVoice& v, std::shared_ptr<AudioClip> clip) {
                                                        v.SetVolume(0.0f);
                                                        // The scale of a one-shot is multiplied by the
                                                        // volume of its voice: 0 times 1.0 is silent.
                                                        v.PlayOneShot(clip, 1.0f);
                                                      },
                                                      0.0f}),
                         [](const ::testing::TestParamInfo<VolumeCase>& info) { return std::to_string(info.index); });

TEST_F(AudioVoiceTest, SpatialBlendCrossfadesBetween2DAnd3D) {
  auto clip = Tone(440.0f, 1.0f);
  const Vec3 farRight(10.0f, 0.0f, 0.0f);  // 3D: a tenth of the level, panned right
  // Every recording starts a new voice at the first sample of the clip, so the same index in two
  // recordings is the same moment of the tone. The sample-by-sample comparison below depends on
  // this.
  auto record = [&](float blend) {
    auto voice = Voice3D(clip, farRight);
    voice->SetSpatialBlend(blend);
    EXPECT_TRUE(voice->Play());
    auto heard = Render(0.3f);
    voice->Stop();
    Render(0.05f);
    return heard;
  };
  auto flat = record(0.0f);
  auto spatial = record(1.0f);
  auto half = record(0.5f);

  // 2D: centred and not weakened by the distance.
  EXPECT_NEAR(flat.Rms(Left, 0.05f) / flat.Rms(Right, 0.05f), 1.0f, 0.01f);
  // In 3D the distance leaves about a tenth of the level. The factor of 4 stays well below ten to
  // leave room for what panning does to the two ears.
  EXPECT_GT(flat.Level(0.05f), 4.0f * spatial.Level(0.05f));
  // 3D: to the right.
  EXPECT_GT(spatial.Rms(Right, 0.05f), 1.5f * spatial.Rms(Left, 0.05f));
  // Half way: sample for sample, half of each, so the two parts play in step.
  double error = 0.0, signal = 0.0;
  // Skips the first 0.05 s: 2400 frames of two floats each, so the index starts at 4800, on a left
  // sample.
  for (size_t i = size_t(0.05f * audiotest::Rate) * 2; i < half.Samples.size(); ++i) {
    double expected = 0.5 * flat.Samples[i] + 0.5 * spatial.Samples[i];
    error += (half.Samples[i] - expected) * (half.Samples[i] - expected);
    signal += expected * expected;
  }
  // The square root of the two sums' ratio is the RMS error relative to the expected signal. Both
  // sums cover the same samples, so their number cancels out.
  EXPECT_LT(std::sqrt(error / signal), 0.01);
}

TEST_F(AudioVoiceTest, BlendChangedWhilePlayingStaysInStep) {
  auto clip = Tone(440.0f, 1.0f);
  const Vec3 farRight(10.0f, 0.0f, 0.0f);
  // Reference: blended from the start.
  auto reference = Voice3D(clip, farRight);
  reference->SetSpatialBlend(0.5f);
  ASSERT_TRUE(reference->Play());
  Render(0.2f);
  // The first 0.2 s were thrown away, so this holds the clip from 0.2 to 0.4 s. The voice below is
  // recorded over the same stretch.
  auto expected = Render(0.2f);
  reference->Stop();
  Render(0.05f);
  // Fully 3D at first, blended after 0.2 s: the 2D part must join at the same sample.
  auto voice = Voice3D(clip, farRight);
  ASSERT_TRUE(voice->Play());
  Render(0.2f);
  // The 2D part starts only now. It has to begin 0.2 s into the clip, where the 3D part is, and
  // not at the clip's own start.
  voice->SetSpatialBlend(0.5f);
  EXPECT_TRUE(voice->IsPlaying());
  auto heard = Render(0.2f);
  // After OpenAL's short declicking fade the two are the same, sample for sample.
  double error = 0.0, signal = 0.0;
  for (size_t i = size_t(0.06f * audiotest::Rate) * 2; i < heard.Samples.size(); ++i) {
    error += (heard.Samples[i] - expected.Samples[i]) * (heard.Samples[i] - expected.Samples[i]);
    signal += expected.Samples[i] * expected.Samples[i];
  }
  // Being late by one sample turns a 440 Hz tone by 2 * pi * 440 / 48000, about 0.058 radians. As
  // the 2D part is much the stronger here, that alone would miss by several percent and fail this
  // limit.
  EXPECT_LT(std::sqrt(error / signal), 0.01);
}

TEST_F(AudioVoiceTest, StereoClipPlays2DWithItsChannelsAsRecorded) {
  // Left channel a tone, right channel silent; placed far to the right in full 3D.
  std::vector<float> samples;
  auto mono = ToneGenerator::Generate({ToneGenerator::Shape::Sine, 440.0f, 1.0f, audiotest::Rate, 0.5f, 0.0f, false});
  // Samples are interleaved, so each tone sample is followed by a zero for the right channel.
  for (float s : mono) samples.insert(samples.end(), {s, 0.0f});
  auto clip = AudioClip::FromSamples(Device, samples, audiotest::Rate, 2, "left only");
  ASSERT_EQ(clip->Channels(), 2);
  auto voice = Voice3D(clip, Vec3(50.0f, 0.0f, 0.0f));
  ASSERT_TRUE(voice->Play());
  auto heard = Render(0.3f);
  // OpenAL does not place buffers of more than one channel in space. Despite 50 m of distance the
  // left channel therefore keeps its full RMS, 0.5 / sqrt(2) or about 0.354.
  EXPECT_NEAR(heard.Rms(Left, 0.05f), 0.5f / std::sqrt(2.0f), 0.02f);
  EXPECT_LT(heard.Rms(Right, 0.05f), 0.01f * heard.Rms(Left, 0.05f));
}

TEST_F(AudioVoiceTest, SourceApproachingTheListenerSoundsHigher) {
  // Moving at a tenth of the speed of sound toward the listener: f · c / (c − v).
  const float speedOfSound = 343.3f;
  struct Motion {
    Vec3 Velocity;
    float Expected;
  };
  // 34.33 is a tenth of 343.3. Moving toward -z, from z = 10 to the listener, gives 440 / 0.9,
  // about 489 Hz; moving away gives 440 / 1.1, 400 Hz.
  for (Motion motion :
       {Motion{Vec3(0.0f, 0.0f, -34.33f), 440.0f / 0.9f}, Motion{Vec3(0.0f, 0.0f, 34.33f), 440.0f / 1.1f}}) {
    auto voice = Voice3D(Tone(440.0f, 1.0f), Vec3(0.0f, 0.0f, 10.0f));
    // The test never changes the position while it renders, so the shift comes from the velocity
    // alone.
    voice->SetVelocity(motion.Velocity);
    ASSERT_TRUE(voice->Play());
    auto heard = Render(0.3f);
    EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.3f), motion.Expected, 5.0f)
        << "velocity z " << motion.Velocity.z << " of c " << speedOfSound;
    voice->Stop();
    Render(0.05f);
  }
}

TEST_F(AudioVoiceTest, LoopKeepsPlayingPastTheClipsLengthAndOneShotClipsEnd) {
  // Exactly 44 cycles of 440 Hz fit into 0.1 s, so the loop joins without a jump in phase and the
  // frequency can be measured across several passes.
  auto clip = Tone(440.0f, 0.1f);
  auto looping = Voice3D(clip, Vec3(-2.0f, 0.0f, 0.0f));
  looping->SetLoop(true);
  auto once = Voice3D(clip, Vec3(2.0f, 0.0f, 0.0f));
  ASSERT_TRUE(looping->Play());
  ASSERT_TRUE(once->Play());
  auto heard = Render(0.5f);
  Device.Update(0.0f);
  EXPECT_TRUE(looping->IsPlaying());
  EXPECT_FALSE(once->IsPlaying());
  EXPECT_GE(looping->Time(), 0.0f);
  // Time is the place within the clip, not the time since Play: after 0.5 s of looping it is still
  // below the clip's 0.1 s.
  EXPECT_LT(looping->Time(), 0.1f);
  // The looping voice is on the left, the one that ended on the right.
  EXPECT_GT(heard.Rms(Left, 0.35f, 0.5f), Audible);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.35f, 0.5f), 440.0f, 6.0f);
  auto later = Render(0.2f);
  EXPECT_LT(later.Rms(Right), 0.5f * later.Rms(Left));
  EXPECT_EQ(Device.Sources().InUse(), 1);  // the ended voice gave its source back
}

TEST_F(AudioVoiceTest, LoopSwitchedOffLetsTheClipEnd) {
  auto voice = Voice3D(Tone(440.0f, 0.1f), Vec3(0.0f, 0.0f, 1.0f));
  voice->SetLoop(true);
  ASSERT_TRUE(voice->Play());
  Render(0.25f);
  // At 0.25 s the third pass is under way. It is allowed to finish at 0.3 s, and the next render
  // runs to 0.4 s, past that end.
  voice->SetLoop(false);
  Render(0.15f);
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_LT(Render(0.1f).Peak(), 1e-6f);
}

TEST_F(AudioVoiceTest, TimeAdvancesWithPitchAndSeeks) {
  auto voice = Voice3D(Tone(440.0f, 1.0f), Vec3(0.0f, 0.0f, 1.0f));
  voice->SetTime(0.25f);  // before Play: where it starts
  EXPECT_NEAR(voice->Time(), 0.25f, 1e-4f);
  voice->SetPitch(2.0f);
  ASSERT_TRUE(voice->Play());
  Render(0.1f);
  // Time counts seconds of the clip, not of the output: 0.1 s at pitch 2 adds 0.2 to the starting
  // 0.25.
  EXPECT_NEAR(voice->Time(), 0.45f, 0.01f);
  voice->SetTime(0.8f);  // while playing
  EXPECT_NEAR(voice->Time(), 0.8f, 0.01f);
  voice->SetTime(5.0f);  // past the end: the end
  Render(0.05f);
  Device.Update(0.0f);
  EXPECT_FALSE(voice->IsPlaying());
  // The result of a seek depends on looping. The same kind of value that ended the sound above now
  // wraps by whole clip lengths: 1.3 becomes 0.3 and -0.25 becomes 0.75.
  voice->SetLoop(true);
  voice->SetTime(1.3f);  // looping: wraps
  EXPECT_NEAR(voice->Time(), 0.3f, 1e-3f);
  voice->SetTime(-0.25f);
  EXPECT_NEAR(voice->Time(), 0.75f, 1e-3f);
}

TEST_F(AudioVoiceTest, SeekIsHeardWherePlaybackStarts) {
  // Half a second at 440 Hz, then half a second at 880 Hz.
  auto low = ToneGenerator::Generate({ToneGenerator::Shape::Sine, 440.0f, 0.5f, audiotest::Rate, 0.5f, 0.0f, false});
  auto high = ToneGenerator::Generate({ToneGenerator::Shape::Sine, 880.0f, 0.5f, audiotest::Rate, 0.5f, 0.0f, false});
  low.insert(low.end(), high.begin(), high.end());
  auto clip = AudioClip::FromSamples(Device, low, audiotest::Rate, 1, "two notes");
  auto voice = Voice3D(clip, Vec3(0.0f, 0.0f, 1.0f));
  // 0.1 s into the second note, which begins at 0.5 s. The render ends at 0.8 s, still inside that
  // note.
  voice->SetTime(0.6f);
  ASSERT_TRUE(voice->Play());
  EXPECT_NEAR(Render(0.2f).ZeroCrossingFrequency(Left, 0.02f, 0.2f), 880.0f, 9.0f);
  // This seek happens while the voice is playing and goes back into the first note, so both ways
  // of seeking are covered.
  voice->SetTime(0.1f);
  EXPECT_NEAR(Render(0.2f).ZeroCrossingFrequency(Left, 0.02f, 0.2f), 440.0f, 5.0f);
}

TEST_F(AudioVoiceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
  auto voice = Voice3D(Tone(440.0f, 1.0f), Vec3(0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(voice->Play());
  Render(0.2f);
  voice->Pause();
  EXPECT_TRUE(voice->IsPaused());
  EXPECT_FALSE(voice->IsPlaying());
  // Read after Pause, so that the later comparisons are with the place where the voice was
  // actually held.
  float heldAt = voice->Time();
  Render(0.05f);  // the pause fades out
  EXPECT_LT(Render(0.3f).Peak(), 1e-6f);
  // Neither the renders nor an update that reports 0.3 s may move a paused voice.
  Device.Update(0.3f);
  EXPECT_NEAR(voice->Time(), heldAt, 1e-4f);
  voice->UnPause();
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_GT(Render(0.2f).Level(0.05f), Audible);
  // Only the 0.2 s rendered after UnPause are added. The 0.35 s rendered during the pause do not
  // count.
  EXPECT_NEAR(voice->Time(), heldAt + 0.2f, 0.01f);
}

TEST_F(AudioVoiceTest, PlayRestartsFromTheBeginning) {
  auto voice = Voice3D(Tone(440.0f, 1.0f), Vec3(0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(voice->Play());
  Render(0.4f);
  voice->Pause();
  // Play on a paused voice starts over, where UnPause would go on from 0.4 s.
  ASSERT_TRUE(voice->Play());
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_LT(voice->Time(), 0.01f);
}

TEST_F(AudioVoiceTest, StopSilencesTheClipAndItsOneShotsAndFreesTheirSources) {
  auto clip = Tone(440.0f, 1.0f);
  auto voice = Voice3D(clip, Vec3(0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(voice->Play());
  ASSERT_TRUE(voice->PlayOneShot(clip));
  Render(0.1f);
  voice->Stop();
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(voice->ActiveOneShots(), 0);
  // The sources are back as soon as Stop returns, with no render or update in between.
  EXPECT_EQ(Device.Sources().InUse(), 0);
  Render(0.05f);
  EXPECT_LT(Render(0.2f).Peak(), 1e-6f);
}

TEST_F(AudioVoiceTest, OneShotsOverlapEachOtherAndTheClip) {
  auto low = Tone(440.0f, 0.6f);
  auto high = Tone(660.0f, 0.6f);
  auto hum = Tone(1000.0f, 2.0f);
  auto voice = Voice3D(hum, Vec3(0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(voice->Play());
  ASSERT_TRUE(voice->PlayOneShot(low));
  Render(0.1f);
  ASSERT_TRUE(voice->PlayOneShot(high));
  EXPECT_EQ(voice->ActiveOneShots(), 2);
  auto heard = Render(0.3f);
  // All three are in the mix at once, each about as strong as alone.
  for (float frequency : {440.0f, 660.0f, 1000.0f}) {
    // Each tone is made with amplitude 0.5 at the reference distance, so 0.15 leaves room for
    // panning but would not be met by a sound that had been cut off early.
    EXPECT_GT(heard.Amplitude(Left, frequency, 0.02f, 0.3f), 0.15f) << frequency << " Hz";
  }
  EXPECT_LT(heard.Amplitude(Left, 550.0f, 0.02f, 0.3f), 0.02f);  // and nothing between
  EXPECT_TRUE(voice->IsPlaying());
  // The one-shots end on their own and give their sources back.
  Render(0.5f);
  // By now 0.9 s have been rendered. The later one-shot began at 0.1 s and lasted 0.6 s, so both
  // have ended, while the 2 s hum still plays and accounts for the one source in use.
  Device.Update(0.0f);
  EXPECT_EQ(voice->ActiveOneShots(), 0);
  EXPECT_EQ(Device.Sources().InUse(), 1);
  EXPECT_TRUE(voice->IsPlaying());
}

TEST_F(AudioVoiceTest, OneShotsBeyondTheVoicesShareCutOffTheOldest) {
  auto clip = Tone(440.0f, 1.0f);
  auto voice = Voice3D(clip, Vec3(0.0f, 0.0f, 1.0f));
  // Going over the limit is no failure: the three extra calls also succeed, each taking the place
  // of the oldest one-shot. Nothing is rendered in between, so none of them can have ended by
  // itself.
  for (int i = 0; i < AudioVoice::MaxOneShots + 3; ++i) EXPECT_TRUE(voice->PlayOneShot(clip));
  EXPECT_EQ(voice->ActiveOneShots(), AudioVoice::MaxOneShots);
  // Play was never called, so one-shots are the only users of sources. The count also shows that
  // those cut off gave theirs back.
  EXPECT_EQ(Device.Sources().InUse(), AudioVoice::MaxOneShots);
  EXPECT_EQ(Device.SkippedSounds(), 0);
}

TEST_F(AudioVoiceTest, OneShotFollowsTheVoicesPosition) {
  auto clip = Tone(440.0f, 1.0f);
  auto voice = Voice3D(clip, Vec3(-3.0f, 0.0f, 0.0f));
  ASSERT_TRUE(voice->PlayOneShot(clip));
  auto before = Render(0.2f);
  // Moves the voice after its one-shot has started. The clip lasts 1 s and both renders together
  // 0.4 s, so the same one-shot is heard before and after.
  voice->SetPosition(Vec3(3.0f, 0.0f, 0.0f));
  auto after = Render(0.2f);
  EXPECT_GT(before.Rms(Left, 0.05f), 1.5f * before.Rms(Right, 0.05f));
  EXPECT_GT(after.Rms(Right, 0.05f), 1.5f * after.Rms(Left, 0.05f));
}

TEST_F(AudioVoiceTest, NothingToPlayIsRefusedQuietly) {
  LogCapture log;
  // Built directly instead of through Voice3D, so that it has no clip at all.
  AudioVoice voice(Device);
  EXPECT_FALSE(voice.Play());
  EXPECT_FALSE(voice.PlayOneShot(nullptr));
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_TRUE(log.Contains("PlayOneShot was given no clip"));
  EXPECT_LT(Render(0.1f).Peak(), 1e-6f);
}

TEST_F(AudioVoiceTest, NonFiniteValuesAreIgnored) {
  auto voice = Voice3D(Tone(440.0f, 1.0f), Vec3(3.0f, 0.0f, 0.0f));
  const float nan = std::nanf("");
  // One bad component refuses the whole vector: the check below expects the old position with all
  // three values. A range limit alone would not catch NaN, as every ordering comparison with it is
  // false.
  voice->SetPosition(Vec3(nan, 0.0f, 0.0f));
  voice->SetVolume(nan);
  voice->SetPitch(std::numeric_limits<float>::infinity());
  voice->SetSpatialBlend(nan);
  EXPECT_EQ(voice->Position(), Vec3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(voice->Volume(), 1.0f);
  EXPECT_EQ(voice->Pitch(), 1.0f);
  ASSERT_TRUE(voice->Play());
  auto heard = Render(0.3f);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Right, 0.05f, 0.3f), 440.0f, 5.0f);
  // The blend is not read back, so the panning stands in for it: the voice is still on the right
  // only if it kept its full 3D blend.
  EXPECT_GT(heard.Rms(Right, 0.05f), 1.5f * heard.Rms(Left, 0.05f));
}

}  // namespace
}  // namespace sk
