#pragma once
// A sound that plays on a scene object: a clip with volume, pitch and looping, placed at the
// object's world position (and moving with its velocity) every frame, plus one-shot sounds
// layered on top. The fields are plain values that scene files set and game code changes
// at will; the audio module applies them every frame and whenever the source is played.
//
// PlayOnAwake plays the clip when the source becomes enabled: the first time at its Start
// (so fields set in code right after AddComponent count), and again at every later OnEnable
// (an object activated again, such as a pooled effect, plays again). Calling Play, Stop or
// Pause before that Start takes over and cancels the automatic play.
//
// Disabling the source (or deactivating its object) stops everything it plays; enabling it
// again resumes nothing by itself (only PlayOnAwake starts it afresh).
//
// While game time stands still (time scale 0) the audio module holds what the source
// plays; IsPlaying stays true meanwhile, so code that restarts a sound when it is not
// playing does not restart it. IgnorePause sources are never held (music, menu sounds).
#include <memory>

#include "engine/audio/AudioVoice.h"
#include "engine/core/Types.h"
#include "engine/data/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace sk {

class AudioClip;
class AudioSystem;

template <>
struct EnumNames<AudioRolloff> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, AudioRolloff> Names[] = {{"Logarithmic", AudioRolloff::Logarithmic},
                                                                   {"Linear", AudioRolloff::Linear}};
};

class AudioSource : public Component {
 public:
  AssetRef<AudioClip> Clip;
  float Volume = 1.0f;  // 0..1
  float Pitch = 1.0f;   // playback speed: 2 is an octave up
  bool Loop = false;
  bool PlayOnAwake = true;
  float SpatialBlend = 0.0f;   // 0 = 2D (no panning, no fall-off) … 1 = fully 3D
  float MinDistance = 1.0f;    // full loudness up to here (m)
  float MaxDistance = 500.0f;  // where the fall-off ends (m)
  AudioRolloff Rolloff = AudioRolloff::Logarithmic;
  bool Mute = false;         // keeps playing, silently
  bool IgnorePause = false;  // goes on while game time stands still

  static void Reflect(Reflector<AudioSource>& r);

  // --- Playback of Clip. Play starts from the beginning (or the time set while stopped).
  void Play();
  // Also ends the one-shots.
  void Stop();
  // Holds everything until UnPause; Play starts afresh instead.
  void Pause();
  void UnPause();
  // The clip plays (or is held while time stands still); false when paused, stopped or ended.
  bool IsPlaying() const;
  bool IsPaused() const;
  // Position in the clip in seconds; SetTime seeks (clamped, wrapped when looping).
  float Time() const;
  void SetTime(float seconds);

  // `clip` once at this source's place, volume × volumeScale, beside the clip.
  void PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale = 1.0f);
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

  // A temporary 3D sound at a world point, freed when it ends (through the audio module;
  // nothing without one), at full loudness up to minDistance metres from it. False when it
  // could not start.
  static bool PlayClipAtPoint(const AssetRef<AudioClip>& clip, const Vec3& position, float volume = 1.0f,
                              float minDistance = 1.0f);

  // The voice behind the source (null while there is no audio module); for inspection.
  const AudioVoice* Voice() const { return voice_.get(); }

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  friend class AudioSystem;

  // The voice on the current module's device, made on first need; null without a module.
  AudioVoice* EnsureVoice();
  // Applies the fields (clip, volume, pitch, ...) to the voice.
  void Apply();
  // Follows the object: position now, velocity from the change over `deltaSeconds`.
  void Place(float deltaSeconds);
  // Places the clip at the object now, between the module's frame-end placements.
  void PlaceNow();
  // Stops without taking over from PlayOnAwake (disabling is not a decision of the game).
  void StopVoice();
  // Called by the module when game time stops and runs again.
  void Hold();
  void Release();

  std::unique_ptr<AudioVoice> voice_;
  const AudioDevice* voiceDevice_ = nullptr;  // only compared, never used
  std::shared_ptr<AudioClip> assignedClip_;   // Clip.Asset when it was last resolved
  std::shared_ptr<AudioClip> playableClip_;   // what the voice plays for it
  Vec3 lastPosition_{0.0f};
  bool placed_ = false;      // lastPosition_ is valid
  bool tookOver_ = false;    // game code played or stopped it before Start
  bool userPaused_ = false;  // Pause() without UnPause()
  bool held_ = false;        // paused by the module while time stands still
  bool heldClip_ = false;    // ... and the clip was playing then (not only one-shots)
};

}  // namespace sk
