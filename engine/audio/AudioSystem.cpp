/*
 * Turns clip names into playable clips and keeps the scene's sounds and listener in step with the
 * frame. A name becomes a generated tone, a file or a silent placeholder, and LoadClip shares the
 * result through the clips_ cache. Components register themselves as they are enabled; OnFrameEnd
 * then holds or releases sounds, places the listener and the sources, and only after that advances
 * the device, so the mix hears this frame's positions. PlayClipAtPoint puts its voices in
 * temporaries_, where they stay until they end or the active scene unloads. The device must be
 * open before a recorder is attached, and the voices go before the clips on shutdown.
 */
#include "engine/audio/AudioSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Log.h"
#include "engine/data/AssetPaths.h"
#include "engine/data/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

namespace {

constexpr std::string_view TonePrefix = "tone:";

bool IsToneName(const std::string& name) { return name.starts_with(TonePrefix); }

// Stands in for the device while no audio module exists: never opened, so clips made on it
// are descriptions only (length, channels) until a module loads them again.
AudioDevice& NoDevice() {
  // One object for the whole program, made on the first call. Its address differs from that of any
  // module's device, which is how Playable recognises clips made on it and loads them again.
  static AudioDevice device;
  return device;
}

// Bad names end in a placeholder that carries the message, so callers get a clip to hold and the
// scene still loads.
std::shared_ptr<AudioClip> MakeClip(AudioDevice& device, const std::string& name) {
  if (IsToneName(name)) {
    // Tones are generated at the device's own rate. A closed device falls back to the default
    // rate, so the name can still be parsed and the clip described.
    int rate = device.IsOpen() ? device.SampleRate() : AudioDevice::DefaultSampleRate;
    std::optional<ToneGenerator::Recipe> recipe = AudioSystem::ParseToneName(name, rate);
    if (!recipe) {
      return AudioClip::Placeholder(
          device, name,
          fmt::format("Tone '{0}' is not tone:<wave>:<frequency>:<seconds>[:<amplitude>[:<detail>]] (wave "
                      "sine, saw, square, triangle, noise or an effect; frequency below half of {1} Hz; at most "
                      "{2} s; amplitude 0..1); it plays as silence",
                      name, rate, AudioSystem::MaxToneSeconds));
    }
    return AudioClip::FromTone(device, *recipe, name);
  }
  std::optional<std::string> path = AssetPaths::Resolve(name);
  if (!path) {
    return AudioClip::Placeholder(
        device, name,
        fmt::format("Audio clip '{0}' is not a path inside the assets folder; it plays as silence", name));
  }
  return AudioClip::Load(device, *path);
}

// The resource store's loader for clips ({"asset": "audio/engine.wav"} in scene files).
std::shared_ptr<void> LoadClipAsset(const std::string& name) {
  // With a module running, the clip also lands in that module's cache, so a scene asset and a
  // direct LoadClip of the same name share one clip.
  if (AudioSystem* system = AudioSystem::Current()) return system->LoadClip(name);
  return MakeClip(NoDevice(), name);
}

// Registered with the program, not with a module, so scenes with sounds also load where no
// audio module runs (tools, tests of other modules).
const bool ClipLoaderRegistered = (Resources::RegisterLoader(typeid(AudioClip), LoadClipAsset), true);

// The whole text must be a number: "1.5" passes, while "1.5x" stops before the end and fails.
// from_chars also reads "inf" and "nan", which the last test turns away.
bool ParseNumber(std::string_view text, float& out) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

AudioSystem::AudioSystem(Options options) : options_(std::move(options)) {
  (void)ClipLoaderRegistered;
  // Device may pick its own rate, while the other outputs take theirs from the options. The low
  // timing rate is used only when nothing is recorded, since a recording would keep that poor mix.
  switch (options_.Output) {
    case AudioBackend::Device:
      device_.Open(options_.DeviceName, options_.SourceLimit);
      break;
    case AudioBackend::Discard:
      if (options_.TimingOnly && options_.RecordPath.empty())
        device_.OpenDiscard(AudioDevice::TimingSampleRate, options_.SourceLimit, false);
      else
        device_.OpenDiscard(options_.SampleRate, options_.SourceLimit);
      break;
    case AudioBackend::Loopback:
      device_.OpenLoopback(options_.SampleRate, options_.Stereo, options_.SourceLimit);
      break;
    case AudioBackend::None:
      break;
  }
  // Comes after the device is opened, because the recorder needs its sample rate and channel
  // count.
  if (!options_.RecordPath.empty()) OpenRecording();
  if (device_.IsOpen()) {
    Log::Info("Audio output: {0}, {1} Hz", device_.BackendName(), device_.SampleRate());
  } else if (options_.Output != AudioBackend::None) {
    Log::Warning("No audio output could be opened; the game runs without sound");
  }
}

AudioSystem::~AudioSystem() {
  // The device must drop its pointer to the recorder first. Voices then give back their sources
  // before the clips go, because OpenAL refuses to delete a buffer that is still attached to a
  // source.
  device_.SetRecorder(nullptr);
  temporaries_.clear();
  clips_.clear();
}

void AudioSystem::OpenRecording() {
  // Asks the device what it really opened rather than the options, since a requested sound card
  // can end up as a discarding device, which can be recorded.
  if (device_.Backend() != AudioBackend::Discard && device_.Backend() != AudioBackend::Loopback) {
    Log::Warning("The sound can be recorded to '{0}' only without a sound card (headless); nothing is recorded",
                 options_.RecordPath);
    return;
  }
  auto recorder = std::make_unique<AudioRecorder>();
  if (!recorder->Open(options_.RecordPath, device_.SampleRate(), device_.OutputChannels())) return;
  // The recorder is kept only once its file is open, so Recorder() stays null after a failure and
  // the device is never given a recorder without a file.
  recorder_ = std::move(recorder);
  device_.SetRecorder(recorder_.get());
}

AudioSystem* AudioSystem::Current() { return Engine::Exists() ? Engine::Get().GetModule<AudioSystem>() : nullptr; }

// --- Clips ----------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioSystem::LoadClip(const std::string& name) {
  // Placeholders are cached like other clips, so a bad name is not parsed or looked up again on
  // each request.
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::shared_ptr<AudioClip> clip = MakeClip(device_, name);
  clips_[name] = clip;
  return clip;
}

AssetRef<AudioClip> AudioSystem::Asset(const std::string& name) {
  // The store hands back an untyped pointer; the cast holds because LoadClipAsset is the loader
  // registered for this type. The name goes along as the reference's path, which Playable needs to
  // load the clip again for another device.
  return AssetRef<AudioClip>(std::static_pointer_cast<AudioClip>(Resources::LoadAsset(typeid(AudioClip), name)), name);
}

std::optional<ToneGenerator::Recipe> AudioSystem::ParseToneName(const std::string& name, int sampleRate) {
  if (!IsToneName(name) || sampleRate <= 0) return std::nullopt;
  std::vector<std::string_view> parts;
  std::string_view rest(name);
  rest.remove_prefix(TonePrefix.size());
  // Splits at each colon and keeps empty parts: "motor:195:2:0.8:6" gives five parts, and
  // "sine:440:" gives three with the last one empty, which ParseNumber then rejects.
  while (true) {
    size_t colon = rest.find(':');
    parts.push_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (parts.size() < 3 || parts.size() > 5) return std::nullopt;

  static constexpr std::pair<std::string_view, ToneGenerator::Shape> Waves[] = {
      {"sine", ToneGenerator::Shape::Sine},     {"saw", ToneGenerator::Shape::Saw},
      {"square", ToneGenerator::Shape::Square}, {"triangle", ToneGenerator::Shape::Triangle},
      {"noise", ToneGenerator::Shape::Noise},   {"motor", ToneGenerator::Shape::Motor},
      {"whine", ToneGenerator::Shape::Whine},   {"blow", ToneGenerator::Shape::Blow},
      {"pop", ToneGenerator::Shape::Pop},       {"rumble", ToneGenerator::Shape::Rumble},
      {"squeal", ToneGenerator::Shape::Squeal}, {"grit", ToneGenerator::Shape::Grit},
      {"swish", ToneGenerator::Shape::Swish},   {"knock", ToneGenerator::Shape::Knock},
      {"crunch", ToneGenerator::Shape::Crunch}, {"shatter", ToneGenerator::Shape::Shatter},
      {"scrape", ToneGenerator::Shape::Scrape}};
  ToneGenerator::Recipe recipe;
  // The match is exact, so "Sine" or "sine " is not a known wave.
  const auto* wave =
      std::find_if(std::begin(Waves), std::end(Waves), [&](const auto& entry) { return entry.first == parts[0]; });
  if (wave == std::end(Waves)) return std::nullopt;
  recipe.Wave = wave->second;
  // A frequency must stay below half the sample rate, or it could not be represented. The same
  // name can therefore pass at one rate and fail at a lower one: 5000 Hz is fine at 44100 Hz but
  // not at 8000 Hz, where the bound is 4000.
  if (!ParseNumber(parts[1], recipe.Frequency) || !(recipe.Frequency > 0.0f) ||
      recipe.Frequency >= 0.5f * float(sampleRate)) {
    return std::nullopt;
  }
  if (!ParseNumber(parts[2], recipe.Seconds) || !(recipe.Seconds > 0.0f) || recipe.Seconds > MaxToneSeconds) {
    return std::nullopt;
  }
  if (parts.size() >= 4 &&
      (!ParseNumber(parts[3], recipe.Amplitude) || recipe.Amplitude < 0.0f || recipe.Amplitude > 1.0f)) {
    return std::nullopt;
  }
  if (parts.size() == 5) {
    // The effects' detail: a whole number 0..64 (cylinders, or a variant); plain tones have none.
    float detail = 0.0f;
    // Parsed as a float and compared with its floor, so "6" and "6.0" pass while "6.5" fails.
    if (!SoundSynth::IsEffect(recipe.Wave) || !ParseNumber(parts[4], detail) || detail != std::floor(detail) ||
        detail < 0.0f || detail > 64.0f) {
      return std::nullopt;
    }
    recipe.Detail = static_cast<int>(detail);
  }
  recipe.SampleRate = sampleRate;
  recipe.WholeCycles = true;
  return recipe;
}

std::shared_ptr<AudioClip> AudioSystem::Playable(const AssetRef<AudioClip>& clip) {
  if (!clip.Asset || !device_.IsOpen()) return nullptr;
  // Buffers belong to the device they were made on, so only a clip of this very device is returned
  // as it is. Otherwise the path is tried first, then a tone name, as either is enough to make the
  // clip again through LoadClip.
  if (clip.Asset->Device() == &device_) return clip.Asset;
  if (!clip.Path.empty()) return LoadClip(clip.Path);
  if (IsToneName(clip.Asset->Name())) return LoadClip(clip.Asset->Name());
  const std::string& name = clip.Asset->Name();
  // Remembers the names already reported, so a sound retried every frame logs one warning.
  if (std::find(unplayableLogged_.begin(), unplayableLogged_.end(), name) == unplayableLogged_.end()) {
    unplayableLogged_.push_back(name);
    Log::Warning("Audio clip '{0}' was made for another audio device and cannot play on this one", name);
  }
  return nullptr;
}

// --- Fire and forget ------------------------------------------------------------------------

bool AudioSystem::PlayClipAtPoint(const AssetRef<AudioClip>& clip, const Vec3& position, float volume,
                                  float minDistance) {
  if (!clip.Asset) {
    Log::Warning("PlayClipAtPoint was given no clip");
    return false;
  }
  std::shared_ptr<AudioClip> playable = Playable(clip);
  if (!playable) return false;
  // The settings are made before Play, which applies them to the sources it acquires. If Play
  // fails, the voice is destroyed here and nothing is left in the list.
  auto voice = std::make_unique<AudioVoice>(device_);
  voice->SetClip(std::move(playable));
  voice->SetSpatialBlend(1.0f);
  voice->SetPosition(position);
  voice->SetVolume(volume);
  voice->SetMinDistance(minDistance);
  if (!voice->Play()) return false;
  temporaries_.push_back({std::move(voice), false});
  return true;
}

// --- Listener -------------------------------------------------------------------------------

AudioListener* AudioSystem::ActiveListener() const {
  // The list is in order of enabling, so the search from the back finds the latest one. References
  // whose listener is gone are skipped.
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (AudioListener* listener = it->Get()) return listener;
  return nullptr;
}

void AudioSystem::PlaceListener(float deltaSeconds) {
  AudioListener* listener = ActiveListener();
  if (!listener) {
    // Forgetting the last listener makes the next one start with zero velocity, even if it is the
    // same one coming back somewhere else.
    placedListener_.Reset();
    return;
  }
  const Transform& transform = listener->GetTransform();
  Vec3 position = transform.Position();
  Vec3 velocity(0.0f);
  // A listener that just took over has no motion of its own yet.
  if (placedListener_ == listener) velocity = VelocityOf(listenerLastPosition_, position, deltaSeconds);
  placedListener_ = listener;
  listenerLastPosition_ = position;
  device_.SetListenerPosition(position);
  device_.SetListenerVelocity(velocity);
  device_.SetListenerOrientation(transform.Forward(), transform.Up());
}

// --- The frame ------------------------------------------------------------------------------

Vec3 AudioSystem::VelocityOf(const Vec3& from, const Vec3& to, float deltaSeconds) {
  // Written as a negated test so that NaN also gives zero. Moving 0.5 m in 1/60 s gives 30 m/s,
  // which is kept; 10 m in the same time gives 600 m/s, which is over TeleportSpeed and becomes
  // zero.
  if (!(deltaSeconds > 0.0f)) return Vec3(0.0f);
  Vec3 velocity = (to - from) / deltaSeconds;
  return glm::length(velocity) < TeleportSpeed ? velocity : Vec3(0.0f);
}

void AudioSystem::UpdateTimeStop() {
  bool stopped = options_.PauseWhenTimeStops && Engine::Clock().TimeScale() <= 0.0f;
  // Acts only on the change between stopped and running. Sounds started during the stop are
  // therefore not held by a later frame of the same stop.
  if (stopped == timeStopped_) return;
  timeStopped_ = stopped;
  for (const Ref<AudioSource>& ref : sources_) {
    if (AudioSource* source = ref.Get()) stopped ? source->Hold() : source->Release();
  }
  for (Temporary& sound : temporaries_) {
    // Held marks the sounds paused here, so the release resumes those and leaves alone a voice
    // that was not playing when time stopped.
    if (stopped && sound.Voice->IsPlaying()) {
      sound.Voice->Pause();
      sound.Held = true;
    } else if (!stopped && sound.Held) {
      sound.Voice->UnPause();
      sound.Held = false;
    }
  }
}

// Uses the unscaled frame length, so the device and the velocities keep real time even when the
// game is slowed or stopped.
void AudioSystem::OnFrameEnd() {
  const float delta = Engine::Clock().UnscaledDeltaTime();
  UpdateTimeStop();
  PlaceListener(delta);
  std::erase_if(sources_, [](const Ref<AudioSource>& ref) { return !ref; });
  for (const Ref<AudioSource>& ref : sources_) {
    if (AudioSource* source = ref.Get()) {
      source->Apply();
      source->Place(delta);
    }
  }
  device_.Update(delta);
  // Runs after the device has advanced, so a sound that ended in this step is freed at once.
  // Paused voices stay, or sounds held by a time stop would be lost.
  std::erase_if(temporaries_,
                [](const Temporary& sound) { return !sound.Voice->IsPlaying() && !sound.Voice->IsPaused(); });
}

void AudioSystem::OnSceneUnloading(Scene& scene) {
  // A sound at a point belongs to the level it happened in.
  if (Engine::Exists() && &scene == &Engine::Get().ActiveScene()) temporaries_.clear();
}

// --- Registration ---------------------------------------------------------------------------

void AudioSystem::Register(AudioSource& source) {
  // A second entry would have the source applied and placed twice in each frame.
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.emplace_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  std::erase_if(sources_, [&source](const Ref<AudioSource>& ref) { return !ref || ref == &source; });
}

void AudioSystem::Register(AudioListener& listener) {
  // Removing the listener first lets it move to the end when enabled again, and keeps
  // ActiveListener below from reporting it as its own rival.
  std::erase_if(listeners_, [&listener](const Ref<AudioListener>& ref) { return !ref || ref == &listener; });
  if (AudioListener* other = ActiveListener()) {
    Log::Info("[{0}] AudioListener enabled while '{1}' has one too; the latest enabled is heard",
              listener.GetGameObject().Path(), other->GetGameObject().Path());
  }
  listeners_.emplace_back(&listener);
  // Places the new listener at once, so sounds started before the end of this frame are heard from
  // the right spot. The zero length gives it no velocity.
  PlaceListener(0.0f);
}

void AudioSystem::Unregister(AudioListener& listener) {
  std::erase_if(listeners_, [&listener](const Ref<AudioListener>& ref) { return !ref || ref == &listener; });
}

}  // namespace sk
