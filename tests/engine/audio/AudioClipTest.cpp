// Clips from files, samples and tones; what is left of a clip that could not be made.
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "AudioTestSupport.h"
#include "engine/core/Log.h"

namespace sk {
namespace {

using audiotest::Left;
using audiotest::LoopbackTest;

namespace fs = std::filesystem;

// Makes clips from sound files, raw samples and tones and checks that good input plays back at its
// own length and pitch. Input that cannot become sound must still give a clip, a silent
// placeholder, with one logged error that names it. File tests write into a temporary folder that
// lives as long as the test, load the file back through AudioClip::Load and measure what the
// loopback device renders. A LogCapture has to exist before the load or creation whose errors it
// counts, so it is declared just ahead of that call.
class AudioClipTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    // The folder is named after the seed and the running test, so tests with different names do
    // not share files. A parameterized test has a slash in its name, as in "SomeTest/0", which
    // makes this path two levels deep and is why create_directories is needed.
    Folder = fs::temp_directory_path() /
             ("skidline-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Folder);
  }
  void TearDown() override { fs::remove_all(Folder); }

  // Writes `channels` copies of a sine through libsndfile.
  std::string Write(const std::string& name, int format, float frequency, int channels, int sampleRate = 44100) {
    std::string path = (Folder / name).string();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // EXPECT only records the failure and carries on, so the null check below must keep the handle
    // from reaching the write and close calls.
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file) return path;
    // Half a second of mono tone: 22050 samples at the default 44100 Hz.
    auto tone = ToneGenerator::Generate({ToneGenerator::Shape::Sine, frequency, 0.5f, sampleRate, 0.5f, 0.0f, false});
    std::vector<float> frames;
    // Interleaves by repeating the mono sample once per channel: with 4 channels a sample of 0.3
    // becomes 0.3, 0.3, 0.3, 0.3, which is one frame.
    for (float s : tone) frames.insert(frames.end(), size_t(channels), s);
    // The count is in frames, not floats. The mono tone has one sample per frame, so its size is
    // the right number: 22050 frames stand for 88200 floats with 4 channels.
    sf_writef_float(file, frames.data(), sf_count_t(tone.size()));
    // Closing completes the header and flushes the data, so the file must be closed before a test
    // loads it.
    sf_close(file);
    return path;
  }

  // The clip played 2D, as heard.
  audiotest::Recording Hear(const std::shared_ptr<AudioClip>& clip, float seconds) {
    // The voice lives only for this call; the recording is complete before it is destroyed.
    AudioVoice voice(Device);
    voice.SetClip(clip);
    EXPECT_TRUE(voice.Play());
    return Render(seconds);
  }

  fs::path Folder;
};

struct FileCase {
  const char* Name;
  const char* File;
  int Format;
  int Channels;
  // Differs from Channels where loading mixes down: 4 channels in the file become 1 in the clip,
  // while mono and stereo stay as they are.
  int ExpectedChannels;
};

// GoogleTest finds this by argument type and prints the case by name instead of dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.Name; }

class AudioClipFileTest : public AudioClipTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(AudioClipFileTest, LoadsAndPlaysAtItsFrequency) {
  const FileCase& c = GetParam();
  LogCapture log;
  std::string path = Write(c.File, c.Format, 440.0f, c.Channels);
  auto clip = AudioClip::Load(Device, path);
  ASSERT_NE(clip, nullptr);
  EXPECT_FALSE(clip->IsPlaceholder()) << c.Name;
  EXPECT_TRUE(log.Errors().empty()) << c.Name;
  EXPECT_EQ(clip->Name(), path);
  EXPECT_EQ(clip->Channels(), c.ExpectedChannels);
  EXPECT_EQ(clip->SampleRate(), 44100);
  EXPECT_NEAR(clip->Length(), 0.5f, 0.01f);
  EXPECT_NE(clip->Buffer(), 0u);
  // Renders 0.4 s of a 0.5 s clip, so the measured stretch from 0.05 s to 0.4 s ends before the
  // clip does and no trailing silence disturbs the count of crossings.
  auto heard = Hear(clip, 0.4f);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.4f), 440.0f, 4.0f) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioClipFileTest,
    ::testing::Values(FileCase{"wav, 16-bit mono", "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1},
                      FileCase{"wav, float stereo", "tone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 2},
                      FileCase{"flac, mono", "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 1},
                      FileCase{"ogg vorbis, mono", "tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 1},
                      FileCase{"wav, 4 channels mixed down", "quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 1}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::to_string(info.index); });

// Files that are no sound: each gives silence and an error naming the path.
struct BrokenFileCase {
  const char* Name;
  const char* File;
  const char* Content;  // null: the file does not exist
};

void PrintTo(const BrokenFileCase& c, std::ostream* out) { *out << c.Name; }

class AudioClipBrokenFileTest : public AudioClipTest, public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(AudioClipBrokenFileTest, GivesASilentClipAndAnErrorNamingThePath) {
  const BrokenFileCase& c = GetParam();
  std::string path = (Folder / c.File).string();
  // With null Content nothing is written. For the missing file even the directories no/such are
  // absent.
  if (c.Content) std::ofstream(path, std::ios::binary) << c.Content;
  LogCapture log;
  auto clip = AudioClip::Load(Device, path);
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->IsPlaceholder());
  EXPECT_EQ(clip->Name(), path);
  auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u) << c.Name;
  EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
  // It still plays, as nothing, and ends.
  AudioVoice voice(Device);
  voice.SetClip(clip);
  voice.SetSpatialBlend(1.0f);
  EXPECT_TRUE(voice.Play());
  EXPECT_LT(Render(0.1f).Peak(), 1e-6f);
  // Render moves the sound along and Update with no elapsed time follows it, so the voice's state
  // is read after the device has had its turn.
  Device.Update(0.0f);
  EXPECT_FALSE(voice.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioClipBrokenFileTest,
                         ::testing::Values(BrokenFileCase{"missing", "no/such/engine.wav", nullptr},
                                           BrokenFileCase{"not a sound", "crash.ogg", "this is not a sound file"},
                                           BrokenFileCase{"empty", "empty.wav", ""},
                                           BrokenFileCase{"a folder", "", nullptr}),
                         [](const ::testing::TestParamInfo<BrokenFileCase>& info) {
                           return std::to_string(info.index);
                         });

TEST_F(AudioClipTest, HeaderWithoutSamplesIsASilentClip) {
  std::string path = (Folder / "header-only.wav").string();
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // Opening and closing without a write leaves a valid WAV header with zero frames, so the file
  // can be opened as sound but holds nothing to play.
  sf_close(sf_open(path.c_str(), SFM_WRITE, &info));
  LogCapture log;
  auto clip = AudioClip::Load(Device, path);
  EXPECT_TRUE(clip->IsPlaceholder());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find(path), std::string::npos);
}

// Samples that are no sound.
struct BadSamplesCase {
  const char* Name;
  // Counts single floats over all channels, not frames: 101 floats in stereo are 50 frames and a
  // half. The 99 floats of the three-channel case are 33 whole frames, so only the channel count
  // is wrong there.
  size_t Count;
  int SampleRate;
  int Channels;
};

void PrintTo(const BadSamplesCase& c, std::ostream* out) { *out << c.Name; }

class AudioClipBadSamplesTest : public LoopbackTest, public ::testing::WithParamInterface<BadSamplesCase> {};

TEST_P(AudioClipBadSamplesTest, GivesASilentClipAndAnErrorNamingIt) {
  const BadSamplesCase& c = GetParam();
  std::vector<float> samples(c.Count, 0.25f);
  LogCapture log;
  auto clip = AudioClip::FromSamples(Device, samples, c.SampleRate, c.Channels, "beep");
  EXPECT_TRUE(clip->IsPlaceholder()) << c.Name;
  ASSERT_EQ(log.Errors().size(), 1u) << c.Name;
  // The quotes are part of the search, so the message must set the clip's name in single quotes.
  EXPECT_NE(log.Errors()[0].find("'beep'"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioClipBadSamplesTest,
                         ::testing::Values(BadSamplesCase{"no samples", 0, 44100, 1},
                                           BadSamplesCase{"no rate", 100, 0, 1},
                                           BadSamplesCase{"three channels", 99, 44100, 3},
                                           BadSamplesCase{"half a stereo frame", 101, 44100, 2}),
                         [](const ::testing::TestParamInfo<BadSamplesCase>& info) {
                           return std::to_string(info.index);
                         });

TEST_F(AudioClipTest, FromSamplesKeepsTheirLengthAndLevel) {
  std::vector<float> samples(24000, 0.0f);
  // The sign flips every 24 samples: 0 to 23 are -0.5, 24 to 47 are 0.5. One period is 48 samples,
  // which at 48000 Hz gives the 1000 Hz expected below, and 24000 samples last 0.5 s.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 24) % 2 ? 0.5f : -0.5f;
  auto clip = AudioClip::FromSamples(Device, samples, 48000, 1, "square");
  EXPECT_FALSE(clip->IsPlaceholder());
  EXPECT_EQ(clip->Frames(), 24000);
  EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
  auto heard = Hear(clip, 0.4f);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.4f), 1000.0f, 10.0f);
}

TEST_F(AudioClipTest, UnusableToneIsASilentClip) {
  LogCapture log;
  ToneGenerator::Recipe recipe;
  // A frequency of zero is the one field changed from the defaults, so it alone makes the recipe
  // unusable.
  recipe.Frequency = 0.0f;
  auto clip = AudioClip::FromTone(Device, recipe, "dead tone");
  EXPECT_TRUE(clip->IsPlaceholder());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("dead tone"), std::string::npos);
}

}  // namespace
}  // namespace sk
