#pragma once
// One playing sound in the world: a clip with volume, pitch and looping, placed at a
// position, plus short one-shot sounds layered on top (a small pool of extra sources).
// Plain values in, so a scene component can drive it from its transform each frame.
//
// Spatial blend: 0 is 2D (heard at the listener, no panning, no distance fall-off), 1 is
// fully 3D. OpenAL has no such blend, so a voice in between plays the clip on two sources
// started together: one placed in the world at gain `blend`, one fixed at the listener at
// gain `1 - blend`. That is a true crossfade of the 3D and the 2D sound; moving the source
// towards the listener instead would only weaken the distance fall-off, not the panning.
// At exactly 0 or 1 only one source is used. Stereo clips always play 2D.
//
// Sources are borrowed from the device while something plays and given back when it ends;
// when the device has none left the sound is skipped (the device logs that once).
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace sk {

class AudioClip;
class AudioDevice;

// How loudness falls off between the minimum and maximum distance.
enum class AudioRolloff {
  Logarithmic,  // min / (min + factor·(d − min)): natural; stays at its level past max
  Linear,       // from full at min down to silence at max
};

class AudioVoice {
 public:
  // One-shots a voice layers at once; a further one cuts off the oldest.
  static constexpr int MaxOneShots = 8;

  explicit AudioVoice(AudioDevice& device);
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  // --- What it plays. Changing the clip stops the current one (one-shots go on).
  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }

  // --- How it sounds; applied at once, also to one-shots already playing.
  void SetVolume(float volume);  // 0..1
  float Volume() const { return volume_; }
  void SetPitch(float pitch);  // playback speed: 2 is twice as fast, an octave up; >= 0
  float Pitch() const { return pitch_; }
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }

  // --- Playback of the clip. Play starts from the beginning (or the time set while
  // --- stopped); Stop also ends the one-shots; Pause holds everything until UnPause.
  bool Play();  // false when there is no clip, no device or no free source
  void Stop();
  void Pause();
  void UnPause();
  bool IsPlaying() const;  // false when paused, stopped or ended
  bool IsPaused() const;
  // Position in the clip in seconds of the clip (pitch 2 advances it twice as fast).
  float Time() const;
  void SetTime(float seconds);  // clamped to the clip; wrapped when looping

  // --- Space (game space: x right, y up, z forward).
  void SetPosition(const Vec3& position);
  Vec3 Position() const { return position_; }
  void SetVelocity(const Vec3& velocity);  // m/s, for the Doppler shift
  Vec3 Velocity() const { return velocity_; }
  // Both at once, as a source that follows its object sets them every frame.
  void SetPlacement(const Vec3& position, const Vec3& velocity);
  void SetSpatialBlend(float blend);  // 0 = 2D … 1 = 3D
  float SpatialBlend() const { return blend_; }
  void SetMinDistance(float distance);  // full loudness up to here
  float MinDistance() const { return minDistance_; }
  void SetMaxDistance(float distance);  // where the fall-off ends
  float MaxDistance() const { return maxDistance_; }
  void SetRolloff(AudioRolloff rolloff);
  AudioRolloff Rolloff() const { return rolloff_; }

  // --- One-shots: `clip` once, at this voice's place, volume × volumeScale (0..1), beside
  // --- whatever else the voice plays. False when it could not start.
  bool PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
  int ActiveOneShots() const;

 private:
  friend class AudioDevice;

  // The sources that play one sound: the 3D part, the 2D part, or both.
  struct Layers {
    unsigned Spatial = 0;  // placed in the world
    unsigned Flat = 0;     // fixed at the listener
    float VolumeScale = 1.0f;
    std::shared_ptr<AudioClip> Clip;  // keeps a one-shot's buffer alive while it plays
    bool Any() const { return Spatial != 0 || Flat != 0; }
  };

  bool UsesSpatial(const AudioClip& clip) const;
  bool UsesFlat(const AudioClip& clip) const;
  bool Acquire(Layers& layers, const AudioClip& clip);
  void Release(Layers& layers);
  void Configure(const Layers& layers, bool loop) const;
  void ConfigureSource(unsigned source, bool spatial, const AudioClip& clip, bool loop) const;
  void ApplyGains(const Layers& layers) const;
  void ApplyPlacement(unsigned spatial) const;
  void ApplyDistances(unsigned spatial) const;
  // Adds a source the new blend needs to the clip already playing, in step with it.
  void AddMissingLayer();
  int State(const Layers& layers) const;  // OpenAL state of the sound, AL_STOPPED if none
  std::vector<unsigned> AllSources() const;
  // Frees the sources of sounds that ended; the device calls it every update.
  void Reap();
  // The device is closing: give back every source and go silent.
  void Detach();

  AudioDevice* device_ = nullptr;  // null once the device closed
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  Vec3 position_{0.0f};
  Vec3 velocity_{0.0f};
  float blend_ = 0.0f;
  float minDistance_ = 1.0f;
  float maxDistance_ = 500.0f;
  AudioRolloff rolloff_ = AudioRolloff::Logarithmic;
  float pendingTime_ = 0.0f;  // where the next Play starts
  Layers main_;
  std::vector<Layers> oneShots_;  // oldest first
};

}  // namespace sk
