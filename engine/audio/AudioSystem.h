#pragma once
// The audio module: the engine's one sound output, the clips loaded for it, the listener that
// hears the scene and the sources that play in it.
//
// Every frame, after the frame's destruction (OnFrameEnd), it
//   1. holds or releases every sound when game time stops or runs again (see below),
//   2. places the device's listener on the active AudioListener: its object's world position,
//      its forward and up axes, and a velocity from the change of its position,
//   3. places every enabled AudioSource on its object the same way and applies its fields,
//   4. advances the device by the frame's real (unscaled) length: a discarding device mixes
//      that much sound, so clips end on time, and sounds that ended are freed.
// Velocities are the change of position over the frame's real length, because the mix runs
// in real time: in slow motion a car is heard as fast as it is seen to move. A jump faster
// than sound (TeleportSpeed) is a teleport, not motion, and gives no velocity that frame, so
// a car put back on the road does not chirp.
//
// Time scale 0 is the game's pause. A player expects a paused game to fall silent and to
// pick up where it stopped, so when the time scale becomes 0 every sound playing then is
// held (paused), and released when time runs again. Sounds started while time stands still
// play (a pause menu's clicks); sources with IgnorePause (music) are never held.
// Options::PauseWhenTimeStops = false turns this off.
//
// Clips. Scene files name them as assets: {"asset": "audio/engine.wav"}, a path inside the
// assets folder, read with libsndfile (WAV, OGG, FLAC). A file that is missing or unreadable
// is logged with its path and becomes a short silence, so the scene still loads and runs.
// Generated tones need no file; their name is
//     tone:<wave>:<frequency Hz>:<seconds>[:<amplitude 0..1>]
// with wave sine, saw, square, triangle or noise, e.g. "tone:sine:440:1.0" or
// "tone:saw:110:2:0.3". For noise the frequency is the corner of its low-pass filter:
// "tone:noise:500:4" is a soft rush of air. The length is rounded to whole periods so the tone
// loops without a seam (noise loops without one anyway), at most MaxToneSeconds; the
// amplitude is 0.5 unless given. The game's effect sounds use the same names with the effect
// shapes of SoundSynth (motor, whine, blow, pop, rumble, squeal, grit, swish, knock, crunch,
// shatter, scrape) and an optional fifth part, a whole number 0..64: the motor's cylinders or
// the variant of another effect, e.g. "tone:motor:195:2:0.8:6" (a six at 195 Hz firing) or
// "tone:pop:90:0.4:0.9:2". A malformed name is logged and plays as silence. Clips are loaded
// once per name and shared.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioRecorder.h"
#include "engine/audio/ToneGenerator.h"
#include "engine/core/Types.h"
#include "engine/data/AssetRef.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/Ref.h"

namespace sk {

class AudioClip;
class AudioListener;
class AudioSource;
class AudioVoice;

class AudioSystem : public EngineModule {
 public:
  static constexpr float MaxToneSeconds = 60.0f;
  static constexpr float TeleportSpeed = 343.3f;  // m/s, the speed of sound in the mix

  struct Options {
    // Device: the sound card (or sound server); without one, mixed and discarded.
    // Discard: no output at all, as a headless run wants it.
    // Loopback: mixed on request by Device().RenderSamples (tests).
    // None: no device; everything is a silent no-op.
    AudioBackend Output = AudioBackend::Device;
    std::string DeviceName;                           // Device: empty for the default one
    int SampleRate = AudioDevice::DefaultSampleRate;  // Discard and Loopback
    bool Stereo = true;                               // Loopback
    int SourceLimit = AudioDevice::DefaultSourceLimit;
    bool PauseWhenTimeStops = true;
    // Discard and Loopback: everything mixed is also written to this WAV file (empty: none).
    std::string RecordPath;
    // Discard: nobody hears the mix; it only moves playback on, so that sounds start, run
    // their length and end on time. Unless it is recorded, it then runs at the lowest rate
    // OpenAL mixes (AudioDevice::TimingSampleRate), in mono, at a fraction of a full mix's
    // cost; tones are generated at that rate too.
    bool TimingOnly = false;

    static Options Windowed() { return {}; }
    static Options Headless() {
      Options options;
      options.Output = AudioBackend::Discard;
      options.TimingOnly = true;
      return options;
    }
    static Options Loopback(int sampleRate, bool stereo = true) {
      Options options;
      options.Output = AudioBackend::Loopback;
      options.SampleRate = sampleRate;
      options.Stereo = stereo;
      return options;
    }
  };

  explicit AudioSystem(Options options = Options::Windowed());
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The module of the running engine, or null.
  static AudioSystem* Current();

  AudioDevice& Device() { return device_; }
  // The recording of Options::RecordPath; null without one (or when it could not be opened).
  const AudioRecorder* Recorder() const { return recorder_.get(); }
  const Options& Settings() const { return options_; }

  // --- Clips.
  // The clip of a file path inside the assets folder or of a tone name (see above); cached.
  std::shared_ptr<AudioClip> LoadClip(const std::string& name);
  // What a scene's {"asset": name} gets: the clip through the engine's resource store, with
  // its name kept so it can be loaded again for a later audio device.
  static AssetRef<AudioClip> Asset(const std::string& name);
  // The tone a "tone:..." name describes, at `sampleRate`; nothing when the name is malformed.
  static std::optional<ToneGenerator::Recipe> ParseToneName(const std::string& name, int sampleRate);
  // `clip` if this device can play it; else the same clip loaded again by its asset path
  // (a clip cached for an earlier device, or read while no audio module existed); null when
  // there is no clip or it cannot be had here (logged once per clip).
  std::shared_ptr<AudioClip> Playable(const AssetRef<AudioClip>& clip);

  // --- Fire and forget: `clip` once, fully 3D at `position`, freed when it ends or when the
  // --- active scene it was played in is unloaded. False when it could not start (no clip,
  // --- no device, every source in use).
  // --- A loud event (a crash) carries further: minDistance is where its fall-off begins.
  bool PlayClipAtPoint(const AssetRef<AudioClip>& clip, const Vec3& position, float volume = 1.0f,
                       float minDistance = 1.0f);
  int ActiveTemporarySounds() const { return static_cast<int>(temporaries_.size()); }

  // --- The listener: the latest enabled AudioListener that is still enabled; null when the
  // --- scene has none (the device's listener then stays where it was last placed).
  AudioListener* ActiveListener() const;
  // True while time scale 0 holds the sounds.
  bool TimeStopped() const { return timeStopped_; }

  // The velocity of something that moved from `from` to `to` in `deltaSeconds`; zero for
  // a teleport (faster than TeleportSpeed) or a frame of no length.
  static Vec3 VelocityOf(const Vec3& from, const Vec3& to, float deltaSeconds);

  // --- Module moments.
  void OnFrameEnd() override;
  void OnSceneUnloading(Scene& scene) override;

  // Called by the components when they are enabled and disabled.
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void Register(AudioListener& listener);
  void Unregister(AudioListener& listener);

 private:
  struct Temporary {
    std::unique_ptr<AudioVoice> Voice;
    bool Held = false;
  };

  void OpenRecording();
  void UpdateTimeStop();
  void PlaceListener(float deltaSeconds);

  Options options_;
  std::unique_ptr<AudioRecorder> recorder_;  // before the device: outlives its last mix
  AudioDevice device_;                       // outlives the voices and clips below
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::vector<std::string> unplayableLogged_;
  std::vector<Temporary> temporaries_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;  // in the order they were enabled
  Ref<AudioListener> placedListener_;          // the one placed last frame
  Vec3 listenerLastPosition_{0.0f};
  bool timeStopped_ = false;
};

}  // namespace sk
