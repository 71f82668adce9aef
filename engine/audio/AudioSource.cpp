/*
 * Drives one AudioVoice from the component's plain fields. Playing, seeking and one-shots go
 * through EnsureVoice, which makes the voice on demand for the current device, then Apply, which
 * passes on changed fields; sounds being started are also placed by PlaceNow. userPaused_ marks a
 * pause by game code and held_ one made by Hold, kept apart so that Release cannot resume what the
 * game paused.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace sk {

SK_REGISTER_TYPE(AudioSource);

void AudioSource::Reflect(Reflector<AudioSource>& r) {
  r.Field("Clip", &AudioSource::Clip);
  r.Field("Volume", &AudioSource::Volume, sk::Range(0, 10));
  r.Field("Pitch", &AudioSource::Pitch, sk::Range(-3, 3));
  r.Field("Loop", &AudioSource::Loop);
  r.Field("PlayOnAwake", &AudioSource::PlayOnAwake);
  r.Field("SpatialBlend", &AudioSource::SpatialBlend, sk::Range(0, 1));
  r.Field("MinDistance", &AudioSource::MinDistance, sk::Range(0, 1e6));
  r.Field("MaxDistance", &AudioSource::MaxDistance, sk::Range(0, 1e6));
  r.Field("Rolloff", &AudioSource::Rolloff);
  r.Field("Mute", &AudioSource::Mute);
  r.Field("IgnorePause", &AudioSource::IgnorePause);
}

// --- Playback -------------------------------------------------------------------------------

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("[{0}] AudioSource cannot play while it is disabled", Name());
    return;
  }
  // Start checks this flag, so a clip already played by game code is not started over there.
  if (!HasStarted()) tookOver_ = true;
  userPaused_ = false;
  held_ = heldClip_ = false;
  AudioVoice* voice = EnsureVoice();
  if (!voice) return;
  // Fields and position reach the voice before it plays, so the sound does not begin with outdated
  // values.
  Apply();
  PlaceNow();
  voice->Play();
}

void AudioSource::Stop() {
  if (!HasStarted()) tookOver_ = true;
  StopVoice();
}

void AudioSource::StopVoice() {
  userPaused_ = false;
  held_ = heldClip_ = false;
  if (voice_) voice_->Stop();
}

void AudioSource::Pause() {
  if (!HasStarted()) tookOver_ = true;
  // Hold skips a source with this set, so a later Release leaves it paused.
  userPaused_ = true;
  held_ = heldClip_ = false;  // from now on the game's pause, not the module's
  if (voice_) voice_->Pause();
}

void AudioSource::UnPause() {
  userPaused_ = false;
  held_ = heldClip_ = false;
  if (voice_) voice_->UnPause();
}

// While held, the voice itself is paused, so heldClip_ answers for the clip.
bool AudioSource::IsPlaying() const { return voice_ && (heldClip_ || voice_->IsPlaying()); }

bool AudioSource::IsPaused() const { return voice_ && !held_ && voice_->IsPaused(); }

float AudioSource::Time() const { return voice_ ? voice_->Time() : 0.0f; }

void AudioSource::SetTime(float seconds) {
  AudioVoice* voice = EnsureVoice();
  if (!voice) return;
  // A newly assigned clip must reach the voice before the seek, or the time would be set on the
  // old clip.
  Apply();
  voice->SetTime(seconds);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  PlayOneShot(AssetRef<AudioClip>(clip), volumeScale);
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale) {
  if (!IsActiveAndEnabled()) {
    Log::Warning("[{0}] AudioSource cannot play a one-shot while it is disabled", Name());
    return;
  }
  if (!clip) {
    Log::Warning("[{0}] PlayOneShot was given no clip", Name());
    return;
  }
  AudioVoice* voice = EnsureVoice();
  if (!voice) return;
  // Current() needs no null check here: EnsureVoice returned a voice, which it does only with a
  // system present.
  std::shared_ptr<AudioClip> playable = AudioSystem::Current()->Playable(clip);
  if (!playable) return;
  Apply();
  PlaceNow();
  voice->PlayOneShot(playable, volumeScale);
}

bool AudioSource::PlayClipAtPoint(const AssetRef<AudioClip>& clip, const Vec3& position, float volume,
                                  float minDistance) {
  AudioSystem* system = AudioSystem::Current();
  return system && system->PlayClipAtPoint(clip, position, volume, minDistance);
}

// --- Moments --------------------------------------------------------------------------------

void AudioSource::OnEnable() {
  placed_ = false;  // it may have been moved anywhere while disabled: no velocity from that
  if (AudioSystem* system = AudioSystem::Current()) system->Register(*this);
  // The first enabling plays at Start; later ones (an object activated again) play here.
  if (HasStarted() && PlayOnAwake) Play();
}

void AudioSource::OnDisable() {
  StopVoice();
  if (AudioSystem* system = AudioSystem::Current()) system->Unregister(*this);
}

void AudioSource::Start() {
  if (PlayOnAwake && !tookOver_) Play();
}

// --- With the module ------------------------------------------------------------------------

AudioVoice* AudioSource::EnsureVoice() {
  AudioSystem* system = AudioSystem::Current();
  if (!system || !system->Device().IsOpen()) return nullptr;
  // The voice is tied to the device it was made on, so a different current device gets a new voice
  // that replaces the old.
  if (voice_ && voiceDevice_ == &system->Device()) return voice_.get();
  voice_ = std::make_unique<AudioVoice>(system->Device());
  voiceDevice_ = &system->Device();
  if (IsActiveAndEnabled()) system->Register(*this);  // enabled before the module was added
  // Forgetting the old resolution makes the next Apply ask the system for a playable clip again.
  assignedClip_.reset();
  playableClip_.reset();
  return voice_.get();
}

void AudioSource::Apply() {
  AudioSystem* system = AudioSystem::Current();
  if (!voice_ || !system) return;
  if (Clip.Asset != assignedClip_) {
    assignedClip_ = Clip.Asset;
    playableClip_ = system->Playable(Clip);
  }
  // A new clip stops the one playing, as the voice does.
  if (voice_->Clip() != playableClip_) voice_->SetClip(playableClip_);
  // Muting leaves Volume untouched: at 0.8 the voice gets 0, and 0.8 again once Mute is cleared.
  const float volume = Mute ? 0.0f : Volume;
  if (voice_->Volume() != volume) voice_->SetVolume(volume);
  if (voice_->Pitch() != Pitch) voice_->SetPitch(Pitch);
  if (voice_->Loop() != Loop) voice_->SetLoop(Loop);
  if (voice_->SpatialBlend() != SpatialBlend) voice_->SetSpatialBlend(SpatialBlend);
  if (voice_->MinDistance() != MinDistance) voice_->SetMinDistance(MinDistance);
  if (voice_->MaxDistance() != MaxDistance) voice_->SetMaxDistance(MaxDistance);
  if (voice_->Rolloff() != Rolloff) voice_->SetRolloff(Rolloff);
}

void AudioSource::PlaceNow() {
  if (!voice_) return;
  const Vec3 position = GetTransform().Position();
  voice_->SetPosition(position);
  // An existing lastPosition_ stays, so Place still measures the whole step: last placed at x = 0,
  // played at 3 and placed at 5, the velocity covers 5 metres, not 2.
  if (!placed_) {
    lastPosition_ = position;
    placed_ = true;
  }
}

void AudioSource::Place(float deltaSeconds) {
  if (!voice_) return;
  const Vec3 position = GetTransform().Position();
  const Vec3 velocity = placed_ ? AudioSystem::VelocityOf(lastPosition_, position, deltaSeconds) : Vec3(0.0f);
  lastPosition_ = position;
  placed_ = true;
  voice_->SetPlacement(position, velocity);
}

void AudioSource::Hold() {
  // Returning when already held matters: a second pass would find the clip paused and could
  // overwrite heldClip_ with false.
  if (!voice_ || IgnorePause || userPaused_ || held_) return;
  const bool clipPlaying = voice_->IsPlaying();
  if (!clipPlaying && voice_->ActiveOneShots() == 0) return;
  voice_->Pause();
  held_ = true;
  heldClip_ = clipPlaying;
}

void AudioSource::Release() {
  // Play, Stop, Pause and UnPause clear held_, so a hold that game code has overridden is not
  // undone here.
  if (!held_) return;
  held_ = heldClip_ = false;
  if (voice_) voice_->UnPause();
}

}  // namespace sk
