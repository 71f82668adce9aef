// The audio module: clips by asset path and by tone name, scene files with sources, sounds at
// a world point, the pause of time scale 0, the back ends it opens, and clips that outlive
// the module they were loaded for.
#include <sndfile.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "AudioSceneTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"

namespace sk {
namespace {

using audiotest::Audible;
using audiotest::AudioSceneTest;
using audiotest::Left;
using audiotest::Right;
using audiotest::Silent;

namespace fs = std::filesystem;

using AudioSystemTest = AudioSceneTest;

// Runs `engine` for `frames` frames of 1/60 s, mixing each frame's sound after it.
audiotest::Recording RunAndHear(sk::Engine& engine, AudioSystem& audio, int frames) {
  // Hearing is split into single frames because the engine and the mix must advance together. A
  // module that starts, holds or ends a sound in a frame affects only what is mixed after that
  // frame.
  audiotest::Recording heard;
  // Two floats are stored for each sample time, left then right, so SamplesPerFrame counts stereo
  // pairs. The cast comes first so that the whole product is worked out in size_t.
  heard.Samples.assign(size_t(audiotest::SamplesPerFrame) * 2 * frames, 0.0f);
  for (int i = 0; i < frames; ++i) {
    // The frame runs before its sound is mixed, so a source that starts in this frame is already
    // heard in this frame's part of the buffer. With the order turned round, each change would be
    // heard one frame late.
    engine.Frame(1.0 / 60.0);
    audio.Device().RenderSamples(heard.Samples.data() + size_t(i) * audiotest::SamplesPerFrame * 2,
                                 audiotest::SamplesPerFrame);
  }
  return heard;
}

// A scene of one object with a looping 3D source of `clip`, 2 m ahead of the listener.
Json SpeakerScene(const std::string& clip) {
  // PlayOnAwake is left out, and the tests that use this scene never call Play, so they rely on a
  // source from a file starting by itself. "Ahead" holds for a listener at the origin that faces
  // +z.
  Json description = Json::parse(R"({"name": "Speaker", "position": [0, 0, 2],
      "components": [{"type": "AudioSource", "Loop": true, "SpatialBlend": 1}]})");
  // The clip is set after parsing, so its name needs no escaping inside the raw string. A scene
  // file gives it in the same form, an object with an "asset" key, which may hold a tone name or a
  // file path.
  description["components"][0]["Clip"] = {{"asset", clip}};
  return description;
}

// --- Tone names ------------------------------------------------------------------------------

struct ToneNameCase {
  const char* Name;
  bool Valid;
  // The defaults from here on let a refused name be listed with just the name and false, since the
  // test never compares these fields for it.
  ToneGenerator::Shape Wave = ToneGenerator::Shape::Sine;
  float Frequency = 0.0f;
  float Seconds = 0.0f;
  // A name without an amplitude part is expected to give this value: "tone:sine:440:1.0" yields
  // 0.5, while "tone:saw:110:2:0.3" yields 0.3.
  float Amplitude = 0.5f;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter. Without it
// a failure would print the raw bytes of the struct.
void PrintTo(const ToneNameCase& c, std::ostream* out) { *out << c.Name; }

// Not built on the audio fixture: ParseToneName is static and takes the sample rate as an
// argument, so these cases need neither engine nor device.
class ToneNameTest : public ::testing::TestWithParam<ToneNameCase> {};

TEST_P(ToneNameTest, NameDescribesTheTone) {
  const ToneNameCase& c = GetParam();
  // The rate decides which frequencies are accepted. At 48000 the limit is 24000 Hz, and that
  // value itself is refused.
  auto recipe = AudioSystem::ParseToneName(c.Name, 48000);
  // The assertion ties the two together, so past it an empty recipe means a case that was meant to
  // be refused. The return below then keeps the field checks from reading an empty optional.
  ASSERT_EQ(recipe.has_value(), c.Valid) << c.Name;
  if (!recipe) return;
  EXPECT_EQ(recipe->Wave, c.Wave);
  EXPECT_FLOAT_EQ(recipe->Frequency, c.Frequency);
  EXPECT_FLOAT_EQ(recipe->Seconds, c.Seconds);
  EXPECT_FLOAT_EQ(recipe->Amplitude, c.Amplitude);
  EXPECT_EQ(recipe->SampleRate, 48000);
  EXPECT_TRUE(recipe->WholeCycles);  // loops without a seam
}

using Shape = ToneGenerator::Shape;

// The cases stand on both sides of each limit: 60 seconds passes and 61 fails, amplitude 1 passes
// and 1.5 fails. Others leave a part out, add one too many, leave one empty, or put letters after
// a number. Tests are named by index because GoogleTest allows no colons or dots in a test name.
INSTANTIATE_TEST_SUITE_P(
    Names, ToneNameTest,
    ::testing::Values(ToneNameCase{"tone:sine:440:1.0", true, Shape::Sine, 440.0f, 1.0f},
                      ToneNameCase{"tone:saw:110:2:0.3", true, Shape::Saw, 110.0f, 2.0f, 0.3f},
                      ToneNameCase{"tone:square:55.5:0.25", true, Shape::Square, 55.5f, 0.25f},
                      ToneNameCase{"tone:triangle:1000:60:1", true, Shape::Triangle, 1000.0f, 60.0f, 1.0f},
                      ToneNameCase{"tone:sine:440", false}, ToneNameCase{"tone:sine:440:1:0.5:9", false},
                      ToneNameCase{"tone:noise:500:4", true, Shape::Noise, 500.0f, 4.0f},
                      ToneNameCase{"tone:pink:440:1", false}, ToneNameCase{"tone:sine:-440:1", false},
                      ToneNameCase{"tone:sine:0:1", false},
                      ToneNameCase{"tone:sine:24000:1", false},  // not below half the rate
                      ToneNameCase{"tone:sine:440:0", false},
                      ToneNameCase{"tone:sine:440:61", false},  // longer than MaxToneSeconds
                      ToneNameCase{"tone:sine:440:1e9", false}, ToneNameCase{"tone:sine:440:1:1.5", false},
                      ToneNameCase{"tone:sine:440hz:1", false}, ToneNameCase{"tone:sine:nan:1", false},
                      ToneNameCase{"tone:sine::1", false}, ToneNameCase{"sine:440:1", false}),
    [](const ::testing::TestParamInfo<ToneNameCase>& info) { return std::to_string(info.index); });

TEST_F(AudioSystemTest, ClipsAreLoadedOncePerName) {
  // The comparisons below are between pointers, so they check that the same clip object comes
  // back, not merely one that sounds alike. Changing 440 to 441 makes a different name and
  // therefore a different clip.
  auto first = Audio.LoadClip("tone:sine:440:1.0");
  EXPECT_EQ(Audio.LoadClip("tone:sine:440:1.0"), first);
  EXPECT_NE(Audio.LoadClip("tone:sine:441:1.0"), first);
  EXPECT_FALSE(first->IsPlaceholder());
  EXPECT_EQ(first->Device(), &Audio.Device());
  EXPECT_EQ(first->SampleRate(), audiotest::Rate);  // made at the device's rate
  // A clip made of whole cycles can miss the asked length by part of a cycle, so the tolerance is
  // one cycle, 1/440 s or about 2.3 ms.
  EXPECT_NEAR(first->Length(), 1.0f, 1.0f / 440.0f);
}

struct BadClipCase {
  const char* Name;
  // A piece of text the captured log must contain: the name itself where the name is malformed or
  // the file is missing, the reason where the path leaves the assets folder.
  const char* Logged;
};

void PrintTo(const BadClipCase& c, std::ostream* out) { *out << c.Name; }

// WithParamInterface adds the parameter to a fixture that is already a GoogleTest Test.
// TestWithParam would bring in a second Test base.
class AudioBadClipTest : public AudioSceneTest, public ::testing::WithParamInterface<BadClipCase> {};

TEST_P(AudioBadClipTest, IsLoggedAndPlaysAsSilence) {
  // Capture starts before the source is made, so the error is counted whether it is logged when
  // the clip is loaded or in a later frame.
  LogCapture capture;
  AudioSource* source = Source3D(GetParam().Name, Vec3(0.0f, 0.0f, 2.0f));
  // A clip that fails to load still leaves a usable object behind, a placeholder. Code that holds
  // the source can go on using its clip without a null check for this case.
  ASSERT_TRUE(source->Clip);
  EXPECT_TRUE(source->Clip->IsPlaceholder());
  auto heard = Run(0.3f);
  EXPECT_TRUE(capture.Contains(GetParam().Logged)) << GetParam().Name;
  // Exactly one error after 0.3 s of frames: the failure is reported once and not again in each
  // frame that the source would have been heard.
  EXPECT_EQ(capture.Errors().size(), 1u);
  EXPECT_LT(heard.Level(), Silent);
}

// The first name is a tone without its seconds, the second a proper path with no file behind it.
// The last two leave the assets folder, by ".." and by an absolute path, and must be refused for
// that reason rather than reported as missing.
INSTANTIATE_TEST_SUITE_P(Names, AudioBadClipTest,
                         ::testing::Values(BadClipCase{"tone:sine:440", "'tone:sine:440'"},
                                           BadClipCase{"audio/no_such_clip_here.wav", "audio/no_such_clip_here.wav"},
                                           BadClipCase{"../outside.wav", "not a path inside the assets folder"},
                                           BadClipCase{"/etc/passwd", "not a path inside the assets folder"}),
                         [](const ::testing::TestParamInfo<BadClipCase>& info) { return std::to_string(info.index); });

// --- Scene files -------------------------------------------------------------------------

TEST_F(AudioSystemTest, SceneSourceWithAMissingFileLogsThePathAndStaysSilent) {
  LogCapture capture;
  GameObject* object = SceneLoader::Instantiate(Json::parse(R"({
      "name": "Car", "position": [3, 0, 0],
      "components": [{"type": "AudioSource", "Clip": {"asset": "audio/missing_engine_loop.wav"},
                      "Loop": true, "SpatialBlend": 1}]})"),
                                                "missing clip");
  // The object must be built even though its clip cannot be loaded. A missing sound costs the
  // scene that sound and nothing else.
  ASSERT_NE(object, nullptr);
  auto* source = object->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  auto heard = Run(0.5f);
  EXPECT_TRUE(capture.Contains("audio/missing_engine_loop.wav"));
  EXPECT_LT(heard.Level(), Silent);
  ASSERT_TRUE(source->Clip);
  EXPECT_TRUE(source->Clip->IsPlaceholder());
  // The rest of the scene goes on: another source is heard.
  Source3D("tone:sine:440:1.0", Vec3(0.0f, 0.0f, 2.0f));
  // The level is taken from 0.05 s on, which leaves the start of the sound out of the measurement.
  // Many windows in these tests begin a little late in the same way.
  EXPECT_GT(Run(0.3f).Level(0.05f), Audible);
}

TEST_F(AudioSystemTest, SceneSourceReadsItsFieldsAndPlaysOnAwake) {
  GameObject* object = SceneLoader::Instantiate(Json::parse(R"({
      "name": "Siren", "position": [-4, 0, 0],
      "components": [{"type": "AudioSource", "Clip": {"asset": "tone:square:660:1"},
                      "Volume": 0.5, "Pitch": 0.5, "Loop": true, "SpatialBlend": 1,
                      "MinDistance": 2, "MaxDistance": 40, "Rolloff": "Linear",
                      "Mute": false, "IgnorePause": true}]})"),
                                                "siren");
  ASSERT_NE(object, nullptr);
  auto* source = object->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  // The reference keeps the name it was given beside the clip it loaded, so the field can be
  // compared with the text of the scene file.
  EXPECT_EQ(source->Clip.Path, "tone:square:660:1");
  EXPECT_FLOAT_EQ(source->Volume, 0.5f);
  EXPECT_FLOAT_EQ(source->MinDistance, 2.0f);
  EXPECT_FLOAT_EQ(source->MaxDistance, 40.0f);
  EXPECT_EQ(source->Rolloff, AudioRolloff::Linear);
  EXPECT_TRUE(source->IgnorePause);
  // Nothing calls Play here: the sound heard in this run comes from the source starting on its
  // own.
  auto heard = Run(0.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.5f), 330.0f, 4.0f);  // pitch 0.5
  // The object at x = -4 is on the left of a listener facing +z. Linear rolloff from 2 to 40 m
  // leaves (40 - 4) / (40 - 2), about 0.95 of the level, so distance does not drown the difference
  // between the ears.
  EXPECT_GT(heard.Rms(Left, 0.05f), 1.5f * heard.Rms(Right, 0.05f));
}

TEST_F(AudioSystemTest, SceneSourceWithoutPlayOnAwakeIsSilent) {
  GameObject* object = SceneLoader::Instantiate(Json::parse(R"({
      "name": "Horn", "components": [{"type": "AudioSource", "PlayOnAwake": false,
                                      "Clip": {"asset": "tone:sine:440:1"}}]})"),
                                                "horn");
  ASSERT_NE(object, nullptr);
  // The frames run before IsPlaying is read, so a source that wrongly started by itself would have
  // had its chance to do so.
  EXPECT_LT(Run(0.3f).Level(), Silent);
  EXPECT_FALSE(object->GetComponent<AudioSource>()->IsPlaying());
}

TEST_F(AudioSystemTest, SceneCanNameAListener) {
  // A listener built from a file takes over from the fixture's: the source on its right
  // is on the world's -x side once it faces -z.
  GameObject* object = SceneLoader::Instantiate(Json::parse(R"({
      "name": "Camera", "rotation": [0, 180, 0], "components": [{"type": "AudioListener"}]})"),
                                                "camera");
  ASSERT_NE(object, nullptr);
  // This is checked before any frame has run, so the new listener has to take over as soon as the
  // object is built.
  EXPECT_EQ(Audio.ActiveListener(), object->GetComponent<AudioListener>());
  Source3D("tone:sine:440:1.0", Vec3(-3.0f, 0.0f, 0.0f));
  auto heard = Run(0.3f);
  EXPECT_GT(heard.Rms(Right, 0.05f), 1.5f * heard.Rms(Left, 0.05f));
}

// A sound file in an assets folder of the test's own, read by its path inside that folder.
class AudioFileAssetTest : public AudioSceneTest {
 protected:
  void SetUp() override {
    AudioSceneTest::SetUp();
    // The root is shared by the whole process. It has to be read before SetRoot below replaces it,
    // or TearDown would have nothing to go back to.
    OldRoot = AssetPaths::Root();
    Folder = fs::temp_directory_path() /
             ("skidline-audio-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // UniqueName puts its files under "audio/", and sf_open does not create folders, so this one
    // must exist before WriteSine is called.
    fs::create_directories(Folder / "audio");
    AssetPaths::SetRoot(Folder.string());
  }
  void TearDown() override {
    // The root goes back before the folder is deleted, so the asset paths never point at a folder
    // that is gone, and later tests in the process find their own assets.
    AssetPaths::SetRoot(OldRoot);
    fs::remove_all(Folder);
  }

  void WriteSine(const std::string& relative, float frequency, float seconds) {
    SF_INFO info{};
    // The file's rate differs from the device's 48000 on purpose of the checks: read as if it were
    // 48000, a 523 Hz tone would come out near 569 Hz and one second would last 0.92 s. Both are
    // far outside the tolerances used.
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::string path = (Folder / relative).string();
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    auto tone = ToneGenerator::Generate({ToneGenerator::Shape::Sine, frequency, seconds, 44100, 0.5f});
    // sf_writef_float counts frames, not single values. With one channel the two are equal, so the
    // vector's size can be passed as it is.
    sf_writef_float(file, tone.data(), sf_count_t(tone.size()));
    // Closing completes the file on disk, which must happen before a scene that names it is
    // loaded.
    sf_close(file);
  }

  // Named after the run, so no clip cached by another test under the same path stands in.
  static std::string UniqueName(const std::string& stem) {
    return "audio/" + stem + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
  }

  std::string OldRoot;
  fs::path Folder;
};

TEST_F(AudioFileAssetTest, SceneSourcePlaysAFileFromTheAssetsFolder) {
  const std::string name = UniqueName("horn");
  // The file has to be there before the scene is built, because a path that finds no file gives a
  // silent placeholder.
  WriteSine(name, 523.0f, 1.0f);
  LogCapture capture;
  GameObject* object = SceneLoader::Instantiate(SpeakerScene(name), "horn");
  ASSERT_NE(object, nullptr);
  auto heard = Run(0.5f);
  EXPECT_TRUE(capture.Errors().empty());
  auto* source = object->GetComponent<AudioSource>();
  EXPECT_FALSE(source->Clip->IsPlaceholder());
  EXPECT_NEAR(source->Clip->Length(), 1.0f, 1e-3f);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.5f), 523.0f, 5.0f);
}

TEST_F(AudioFileAssetTest, FileClipCachedForAnEarlierEngineIsHeardInALaterOne) {
  // The resource store keeps the clip an earlier engine's module loaded; its device closed
  // with that engine, so this engine's module reads the file again for its own device.
  const std::string name = UniqueName("engine_loop");
  WriteSine(name, 392.0f, 1.0f);
  // Held outside the block so that the clip outlives its engine and can be asked about its device
  // afterwards.
  std::shared_ptr<AudioClip> earlier;
  {
    sk::Engine before;
    before.AddModule<AudioSystem>(AudioSystem::Options::Loopback(audiotest::Rate));
    GameObject* object = SceneLoader::Instantiate(SpeakerScene(name), "before");
    ASSERT_NE(object, nullptr);
    earlier = object->GetComponent<AudioSource>()->Clip.Asset;
    // Read inside the block while the engine lives. Together with the null after it, this shows
    // that the clip loses its device when that engine goes, rather than keeping a pointer to a
    // closed one.
    ASSERT_NE(earlier->Device(), nullptr);
  }
  EXPECT_EQ(earlier->Device(), nullptr);
  GameObject* object = SceneLoader::Instantiate(SpeakerScene(name), "now");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetComponent<AudioSource>()->Clip.Asset, earlier);  // what the store had
  auto heard = Run(0.4f);
  // The cached clip had no device left, so hearing 392 Hz shows that a version for this device was
  // made from the file.
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.4f), 392.0f, 4.0f);
}

// --- Sounds at a point -----------------------------------------------------------------------

TEST_F(AudioSystemTest, ClipAtAPointPlaysThereAndFreesItself) {
  ASSERT_TRUE(AudioSource::PlayClipAtPoint(AudioSystem::Asset("tone:sine:440:0.25"), Vec3(4.0f, 0.0f, 0.0f), 1.0f));
  // The sound counts as active at once, before any frame has run.
  EXPECT_EQ(Audio.ActiveTemporarySounds(), 1);
  EXPECT_GT(Audio.Device().Sources().InUse(), 0);
  auto heard = Run(0.5f);
  // The window ends at 0.2 s, inside the 0.25 s clip. The silence check below starts at 0.3 s,
  // after its end.
  EXPECT_GT(heard.Rms(Right, 0.02f, 0.2f), Audible);
  EXPECT_GT(heard.Rms(Right, 0.02f, 0.2f), 1.5f * heard.Rms(Left, 0.02f, 0.2f));
  EXPECT_LT(heard.Level(0.3f), Silent);
  // No one holds a handle to such a sound, so the module itself must drop it and return its
  // sources. The frames of the run above are all it gets to do so.
  EXPECT_EQ(Audio.ActiveTemporarySounds(), 0);
  EXPECT_EQ(Audio.Device().Sources().InUse(), 0);
}

TEST_F(AudioSystemTest, ClipAtAPointEndsWithItsScene) {
  ASSERT_TRUE(Audio.PlayClipAtPoint(AudioSystem::Asset("tone:sine:440:2.0"), Vec3(0.0f, 0.0f, 1.0f)));
  Run(0.1f);
  // About 1.9 s of the clip are still to come, so the silence that follows can only come from the
  // change of scene.
  TheEngine.ReplaceActiveScene(std::make_unique<Scene>("Next", 1));
  // The new scene gets a listener of its own, so that the silence below means the sound has ended
  // and not that nobody is there to hear it.
  GameObject::Create("Listener")->AddComponent<AudioListener>();
  EXPECT_EQ(Audio.ActiveTemporarySounds(), 0);
  EXPECT_LT(Run(0.2f).Level(), Silent);
  EXPECT_EQ(Audio.Device().Sources().InUse(), 0);
}

TEST_F(AudioSystemTest, ClipAtAPointScalesWithVolumeAndRefusesNoClip) {
  Audio.PlayClipAtPoint(AudioSystem::Asset("tone:sine:440:0.3"), Vec3(0.0f, 0.0f, 1.0f), 1.0f);
  float full = Run(0.25f).Level(0.05f);
  // The first sound lasts 0.3 s and 0.25 s have been heard. This run carries it past its end, so
  // that the second is measured alone.
  Run(0.2f);
  Audio.PlayClipAtPoint(AudioSystem::Asset("tone:sine:440:0.3"), Vec3(0.0f, 0.0f, 1.0f), 0.5f);
  float half = Run(0.25f).Level(0.05f);
  // Checked before the division, which would mean nothing if the first sound had not been heard.
  ASSERT_GT(full, Audible);
  EXPECT_NEAR(half / full, 0.5f, 0.03f);

  LogCapture capture;
  EXPECT_FALSE(Audio.PlayClipAtPoint(AssetRef<AudioClip>(), Vec3(0.0f)));
  EXPECT_TRUE(capture.Contains("no clip"));
}

// --- Time scale 0 --------------------------------------------------------------------------

TEST_F(AudioSystemTest, TimeScaleZeroHoldsTheSoundsAndTimeRunningAgainGoesOn) {
  AudioSource* engine = Source3D("tone:sine:440:5.0", Vec3(0.0f, 0.0f, 2.0f), "EngineSound");
  Run(0.5f);
  Audio.PlayClipAtPoint(AudioSystem::Asset("tone:sine:880:2.0"), Vec3(0.0f, 0.0f, 2.0f));
  Run(0.1f);
  const float before = engine->Time();

  Engine::Clock().SetTimeScale(0.0f);
  // One frame lets the module see the new time scale and hold its sounds, so the silence is
  // measured only from the next run on.
  Run(1.0f / 60.0f);
  EXPECT_TRUE(Audio.TimeStopped());
  auto paused = Run(0.5f);
  EXPECT_LT(paused.Level(), Silent);
  EXPECT_TRUE(engine->IsPlaying());  // held, not stopped: nothing restarts it
  EXPECT_FALSE(engine->IsPaused());
  // The tolerance is a little more than one frame of 1/60 s, the time the sound may still have
  // moved before it was held.
  EXPECT_NEAR(engine->Time(), before, 0.02f);
  EXPECT_EQ(Audio.ActiveTemporarySounds(), 1);

  Engine::Clock().SetTimeScale(1.0f);
  auto resumed = Run(0.3f);
  EXPECT_FALSE(Audio.TimeStopped());
  // Amplitude picks out a single frequency, so the two checks show separately that the source at
  // 440 Hz and the temporary sound at 880 Hz both came back.
  EXPECT_GT(resumed.Amplitude(Left, 440.0f, 0.05f, 0.3f), 0.02f);
  EXPECT_GT(resumed.Amplitude(Left, 880.0f, 0.05f, 0.3f), 0.02f);
  // Had the sound gone on unheard through the pause, its time would stand near before + 0.82
  // instead.
  EXPECT_NEAR(engine->Time(), before + 0.3f, 0.02f);  // on from where it was held
}

TEST_F(AudioSystemTest, WhileTimeStandsStillNewSoundsAndIgnorePauseSourcesPlay) {
  AudioSource* music = Source3D("tone:sine:300:5.0", Vec3(0.0f, 0.0f, 2.0f), "Music");
  music->IgnorePause = true;
  AudioSource* engine = Source3D("tone:sine:440:5.0", Vec3(0.0f, 0.0f, 2.0f), "EngineSound");
  Run(0.2f);
  Engine::Clock().SetTimeScale(0.0f);
  // Lets the stop take hold first, so the click below really is a sound begun while time stands
  // still.
  Run(1.0f / 60.0f);
  AudioSource* click = Source3D("tone:sine:1200:0.2", Vec3(0.0f, 0.0f, 2.0f), "Click");
  click->Loop = false;
  auto heard = Run(0.3f);
  EXPECT_GT(heard.Amplitude(Left, 300.0f, 0.05f, 0.3f), 0.02f);    // music goes on
  EXPECT_GT(heard.Amplitude(Left, 1200.0f, 0.02f, 0.18f), 0.02f);  // the menu's click
  // In the 0.25 s window 300 Hz makes 75 whole cycles and 440 Hz makes 110, so the music adds next
  // to nothing at 440 Hz. That allows a limit ten times lower than the one for sounds that must be
  // heard.
  EXPECT_LT(heard.Amplitude(Left, 440.0f, 0.05f, 0.3f), 0.002f);   // the game is held
  EXPECT_TRUE(engine->IsPlaying());
  Engine::Clock().SetTimeScale(1.0f);
}

TEST(AudioSystemPauseOption, TimeScaleZeroCanLeaveTheSoundsRunning) {
  sk::Engine engine;
  auto options = AudioSystem::Options::Loopback(audiotest::Rate);
  // The option is set before the module is added, as AddModule is what receives it. That is why
  // this test builds an engine of its own.
  options.PauseWhenTimeStops = false;
  auto& audio = engine.AddModule<AudioSystem>(options);
  GameObject::Create("Listener")->AddComponent<AudioListener>();
  ASSERT_NE(SceneLoader::Instantiate(SpeakerScene("tone:sine:440:1"), "speaker"), nullptr);
  // Time stops before the first frame, so the source also has to start while the scale is 0.
  Engine::Clock().SetTimeScale(0.0f);
  auto heard = RunAndHear(engine, audio, 10);
  EXPECT_FALSE(audio.TimeStopped());
  EXPECT_GT(heard.Level(0.02f), Audible);
}

// --- Back ends and engines -------------------------------------------------------------------

TEST(AudioSystemBackends, HeadlessRunsClipsInStepWithTheFrames) {
  sk::Engine engine;
  auto& audio = engine.AddModule<AudioSystem>(AudioSystem::Options::Headless());
  ASSERT_EQ(audio.Device().Backend(), AudioBackend::Discard);
  GameObject::Create("Listener")->AddComponent<AudioListener>();
  auto* source = GameObject::Create("Beep")->AddComponent<AudioSource>();
  source->Clip = AudioSystem::Asset("tone:sine:440:0.5");
  // Nothing renders by hand here: the module's update mixes each frame's real length, at
  // any time scale.
  Engine::Clock().SetTimeScale(0.5f);
  // After 0.4 s of real time a 0.5 s clip is still playing, and 0.2 s later it has ended. Had it
  // followed the scaled time, only 0.3 s would have passed by then and it would still be playing.
  engine.RunFor(0.4, 1.0 / 60.0);
  EXPECT_TRUE(source->IsPlaying());
  engine.RunFor(0.2, 1.0 / 60.0);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(audio.Device().Sources().InUse(), 0);
}

// Headless, nobody hears the mix: a generated clip is silence of the sound's own length, so
// it plays exactly as long as the sound; a recorded headless run hears the real sound.
TEST(AudioSystemBackends, HeadlessTonesKeepTheirLengthButAreNotMade) {
  // This name has six parts. A sine with as many, "tone:sine:440:1:0.5:9", is refused above, so
  // the number of parts allowed depends on the kind of tone.
  const std::string tone = "tone:motor:95:0.75:0.8:4";
  sk::Engine engine;
  auto& headless = engine.AddModule<AudioSystem>(AudioSystem::Options::Headless());
  EXPECT_TRUE(headless.Device().TimingOnly());
  std::shared_ptr<AudioClip> clip = headless.LoadClip(tone);
  auto recipe = AudioSystem::ParseToneName(tone, AudioDevice::TimingSampleRate);
  ASSERT_TRUE(recipe);
  EXPECT_EQ(clip->SampleRate(), AudioDevice::TimingSampleRate);
  // The real tone is generated here only to count its samples. The silent clip must have exactly
  // as many frames, or sounds would end at other times than they do when heard.
  EXPECT_EQ(size_t(clip->Frames()), ToneGenerator::Generate(*recipe).size());
  // Silence alone does not tell this clip from one that failed to load, so the flag has to.
  EXPECT_FALSE(clip->IsPlaceholder());

  const std::string wav =
      (std::filesystem::temp_directory_path() /
       ("skidline-headless-tone-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".wav"))
          .string();
  {
    sk::Engine recorded;
    auto options = AudioSystem::Options::Headless();
    // Setting a path to record to is the one difference from the headless options above, and it is
    // enough to turn timing-only off.
    options.RecordPath = wav;
    auto& audio = recorded.AddModule<AudioSystem>(options);
    EXPECT_FALSE(audio.Device().TimingOnly());  // what is written to the file is heard
  }
  std::filesystem::remove(wav);
}

TEST(AudioSystemBackends, WindowedOpensAnOutputOrFallsBackToDiscarding) {
  sk::Engine engine;
  auto& audio = engine.AddModule<AudioSystem>(AudioSystem::Options::Windowed());
  // A machine may have no sound output, so either back end passes. The device must be open in both
  // cases.
  EXPECT_TRUE(audio.Device().IsOpen());
  EXPECT_TRUE(audio.Device().Backend() == AudioBackend::Device || audio.Device().Backend() == AudioBackend::Discard)
      << audio.Device().BackendName();
  EXPECT_EQ(AudioSystem::Current(), &audio);
}

TEST(AudioSystemBackends, WithoutAnyDeviceSourcesAreSilentNoOps) {
  sk::Engine engine;
  auto options = AudioSystem::Options::Headless();
  // Unlike Discard, this leaves no device to keep time on, so the source never counts as playing,
  // even after frames have run.
  options.Output = AudioBackend::None;
  engine.AddModule<AudioSystem>(options);
  auto* source = GameObject::Create("Beep")->AddComponent<AudioSource>();
  source->Clip = AudioSystem::Asset("tone:sine:440:0.5");
  engine.RunFor(0.1, 1.0 / 60.0);
  source->PlayOneShot(source->Clip);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(AudioSource::PlayClipAtPoint(source->Clip, Vec3(0.0f)));
}

// A clip loaded for one engine's module is cached by the resource store; a scene of a later
// engine that names the same asset gets that clip, whose device has closed. It must be
// loaded again for the new device rather than play as nothing.
TEST(AudioSystemEngines, ClipCachedForAnEarlierEngineIsHeardInALaterOne) {
  // The first round loads the tone and leaves it in the store. The second builds a new engine
  // after the first one is gone and meets the cached clip.
  for (int round = 0; round < 2; ++round) {
    sk::Engine engine;
    auto& audio = engine.AddModule<AudioSystem>(AudioSystem::Options::Loopback(audiotest::Rate));
    GameObject::Create("Listener")->AddComponent<AudioListener>();
    ASSERT_NE(SceneLoader::Instantiate(SpeakerScene("tone:sine:587:1"), "speaker"), nullptr);
    // Twenty frames make 0.33 s, just enough to cover the window up to 0.3 s measured below.
    auto heard = RunAndHear(engine, audio, 20);
    EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.3f), 587.0f, 6.0f) << "round " << round;
  }
}

TEST(AudioSystemEngines, SceneLoadedWithoutAnAudioModuleLoadsAndLaterPlays) {
  // Some runs (tools, tests of other modules) have no audio module; their scenes with
  // sounds still load, and the same scene plays once a module runs.
  const std::string clip = "tone:triangle:349:1";
  {
    sk::Engine engine;
    LogCapture capture;
    GameObject* object = SceneLoader::Instantiate(SpeakerScene(clip), "no module");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(capture.Errors().empty());
    auto* source = object->GetComponent<AudioSource>();
    ASSERT_TRUE(source->Clip);
    EXPECT_EQ(source->Clip->Device(), nullptr);
    // The length is known without a device, so code that asks how long a sound lasts also works in
    // a run without audio.
    EXPECT_NEAR(source->Clip->Length(), 1.0f, 0.01f);
    engine.RunFor(0.1, 1.0 / 60.0);
    EXPECT_FALSE(source->IsPlaying());
  }
  sk::Engine engine;
  auto& audio = engine.AddModule<AudioSystem>(AudioSystem::Options::Loopback(audiotest::Rate));
  GameObject::Create("Listener")->AddComponent<AudioListener>();
  // The same clip name as in the block above, so the clip first loaded without a device must now
  // be heard through this one.
  ASSERT_NE(SceneLoader::Instantiate(SpeakerScene(clip), "module"), nullptr);
  auto heard = RunAndHear(engine, audio, 20);
  EXPECT_NEAR(heard.ZeroCrossingFrequency(Left, 0.05f, 0.3f), 349.0f, 4.0f);
}

TEST(AudioSystemEngines, ClipMadeInCodeForAnotherDeviceIsRefused) {
  sk::Engine engine;
  auto& audio = engine.AddModule<AudioSystem>(AudioSystem::Options::Loopback(audiotest::Rate));
  GameObject::Create("Listener")->AddComponent<AudioListener>();
  AudioDevice other;
  ASSERT_TRUE(other.OpenLoopback(audiotest::Rate, true));
  auto samples = ToneGenerator::Generate({ToneGenerator::Shape::Sine, 440.0f, 1.0f, audiotest::Rate, 0.5f});
  // This clip was made from samples and not from an asset name, so there is nothing to load it
  // from again for the engine's device. The other device is also still open, unlike those in the
  // tests above.
  auto foreign = AudioClip::FromSamples(other, samples, audiotest::Rate, 1, "recorded");
  LogCapture capture;
  EXPECT_FALSE(audio.PlayClipAtPoint(AssetRef<AudioClip>(foreign), Vec3(0.0f, 0.0f, 1.0f)));
  // The second try must be refused like the first but add no line to the log, which the count
  // below checks.
  EXPECT_FALSE(audio.PlayClipAtPoint(AssetRef<AudioClip>(foreign), Vec3(0.0f, 0.0f, 1.0f)));
  EXPECT_TRUE(capture.Contains("'recorded' was made for another audio device"));
  EXPECT_EQ(capture.Lines().size(), 1u);  // said once
  EXPECT_LT(RunAndHear(engine, audio, 10).Level(), Silent);
}

}  // namespace
}  // namespace sk
