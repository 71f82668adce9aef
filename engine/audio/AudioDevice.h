#pragma once
// The game's sound output: one OpenAL device and context, the listener (the ears), the
// master volume, and the pool of sources that voices and one-shot sounds borrow.
//
// Open() uses the default output device. Where there is none (a machine without a sound
// card), it falls back to a device that mixes and throws the result away, advanced in step
// with the game by Update(), so sounds still start, run their length and end. Tests open an
// explicit loopback device and read back exactly what would have been played.
//
// All positions are in game space: x right, y up, z forward. Problems (a missing file, no
// free source, no device) are written to the engine log, never thrown.
#include <AL/alc.h>
#include <AL/alext.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSourcePool.h"
#include "engine/core/Types.h"

namespace sk {

class AudioClip;
class AudioRecorder;
class AudioVoice;

// Where the mixed sound goes.
enum class AudioBackend {
  None,      // nothing could be opened: every call is a silent no-op
  Device,    // a real output device (sound card or sound server), mixed by OpenAL's thread
  Discard,   // no output device: mixed in step with the game by Update/Render, then dropped
  Loopback,  // mixed on request into the caller's buffer by RenderSamples
};

class AudioDevice {
 public:
  static constexpr int DefaultSampleRate = 44100;
  static constexpr int DefaultSourceLimit = 256;
  // The lowest rate OpenAL Soft mixes at: enough for a mix that only keeps playback in step.
  static constexpr int TimingSampleRate = 8000;

  AudioDevice();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // --- Opening. Each closes what was open before (voices and clips made on the old device
  // --- turn silent). False only when not even a discarding device could be made.
  // The named output device (empty: the default one), or the discarding fallback.
  bool Open(const std::string& deviceName = {}, int sourceLimit = DefaultSourceLimit);
  // No output at all, as a headless run wants it.
  bool OpenDiscard(int sampleRate = DefaultSampleRate, int sourceLimit = DefaultSourceLimit, bool stereo = true);
  // Mixed into the caller's buffer by RenderSamples: mono or interleaved left/right floats.
  bool OpenLoopback(int sampleRate, bool stereo, int sourceLimit = DefaultSourceLimit);
  void Close();

  AudioBackend Backend() const { return backend_; }
  // Human-readable back end: the output device's name, or what stands in for it.
  const std::string& BackendName() const { return backendName_; }
  bool IsOpen() const { return backend_ != AudioBackend::None; }
  int SampleRate() const { return sampleRate_; }
  int OutputChannels() const { return channels_; }

  // --- Time. Call once a frame: a discarding device mixes the frame's worth of sound (so
  // --- clips end on time); every back end frees temporary sounds and one-shots that ended.
  void Update(float deltaSeconds);
  // Mixes `frames` and drops them (Discard and Loopback; nothing on a real device).
  void Render(int frames);
  // Loopback and Discard: mixes `frames` into `out` (frames × OutputChannels() floats).
  // Elsewhere fills `out` with silence and returns false.
  bool RenderSamples(float* out, int frames);
  // Every frame mixed by Render or RenderSamples from now on is also written to `recorder`
  // (null: none). The recorder must outlive the device or be taken back first.
  void SetRecorder(AudioRecorder* recorder) { recorder_ = recorder; }

  // --- The listener.
  void SetListenerPosition(const Vec3& position);
  void SetListenerVelocity(const Vec3& velocity);  // m/s, for the Doppler shift
  // Where the listener looks and which way is up (need not be unit length or orthogonal).
  void SetListenerOrientation(const Vec3& forward, const Vec3& up);
  // The same from a rotation: forward is rotation * +z, up is rotation * +y.
  void SetListenerRotation(const Quat& rotation);
  Vec3 ListenerPosition() const { return listenerPosition_; }
  Vec3 ListenerVelocity() const { return listenerVelocity_; }
  Vec3 ListenerForward() const { return listenerForward_; }
  Vec3 ListenerUp() const { return listenerUp_; }
  // Scales everything heard, 0..1.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return masterVolume_; }

  // --- Fire and forget: a fully 3D sound at a world point, freed when it ends. False when
  // --- it could not start (no clip, no device, or every source in use).
  bool PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vec3& position, float volume = 1.0f);
  int ActiveTemporarySounds() const { return static_cast<int>(temporaries_.size()); }

  // --- Sources.
  const AudioSourcePool& Sources() const { return sources_; }
  // Sounds that did not start because every source was in use (logged once, then counted).
  int SkippedSounds() const { return skippedSounds_; }

 private:
  friend class AudioClip;
  friend class AudioVoice;

  bool OpenLoopbackDevice(AudioBackend backend, int sampleRate, bool stereo, int sourceLimit);
  bool CreateContext(const ALCint* attributes, int sourceLimit);
  void ApplyListener();
  // Makes this device's context current, so several devices can live side by side.
  void Bind() const;
  unsigned AcquireSource();
  void ReleaseSource(unsigned source);
  void Register(AudioVoice* voice);
  void Unregister(AudioVoice* voice);
  void Register(AudioClip* clip);
  void Unregister(AudioClip* clip);
  bool HasSourceDistanceModel() const { return sourceDistanceModel_; }
  bool HasDirectChannels() const { return directChannels_; }

  AudioBackend backend_ = AudioBackend::None;
  std::string backendName_ = "none";
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  int sampleRate_ = 0;
  int channels_ = 0;
  bool sourceDistanceModel_ = false;
  bool directChannels_ = false;
  LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
  double pendingFrames_ = 0.0;  // fractions of a frame carried between updates
  std::vector<float> scratch_;  // where discarded mixes go
  AudioRecorder* recorder_ = nullptr;

  Vec3 listenerPosition_{0.0f};
  Vec3 listenerVelocity_{0.0f};
  Vec3 listenerForward_{0.0f, 0.0f, 1.0f};
  Vec3 listenerUp_{0.0f, 1.0f, 0.0f};
  float masterVolume_ = 1.0f;

  AudioSourcePool sources_;
  int skippedSounds_ = 0;
  bool exhaustionLogged_ = false;
  std::vector<std::unique_ptr<AudioVoice>> temporaries_;
  std::vector<AudioVoice*> voices_;  // live voices on this device, for updates and Close
  std::vector<AudioClip*> clips_;    // live clips on this device, for Close
};

}  // namespace sk
