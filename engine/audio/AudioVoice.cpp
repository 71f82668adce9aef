/*
 * Plays one main clip and a list of overlapping one-shots on OpenAL sources borrowed from the
 * device. Each sound is a Layers of up to two sources, a spatial one placed in the world and a
 * flat one fixed at the listener, and the blend is the balance of their gains. Setters store their
 * value first and then push it to the sources in use, so they also work before Play, which
 * configures sources from the stored values. Sources return to the device on Stop, a clip change,
 * Reap or Detach. A voice without a device keeps its settings but plays nothing, and the device is
 * bound before OpenAL is called.
 */
#include "engine/audio/AudioVoice.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/OpenAlSpace.h"
#include "engine/core/Log.h"

namespace sk {

namespace {

// Guards the placement setters: a NaN or infinite coordinate is dropped and the last good value
// stays.
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One call for the whole list starts the sources together, which keeps the two parts of a blended
// sound on the same sample.
void PlayAll(const std::vector<ALuint>& sources) {
  if (!sources.empty()) alSourcePlayv(static_cast<ALsizei>(sources.size()), sources.data());
}

void PauseAll(const std::vector<ALuint>& sources) {
  if (!sources.empty()) alSourcePausev(static_cast<ALsizei>(sources.size()), sources.data());
}

}  // namespace

AudioVoice::AudioVoice(AudioDevice& device) {
  // On a closed device the pointer stays null, and the checks for it turn playback into a silent
  // no-op.
  if (device.IsOpen()) {
    device_ = &device;
    device.Register(this);
  }
}

AudioVoice::~AudioVoice() {
  if (!device_) return;
  Detach();
}

// Sources go back while device_ is still set, since Release needs it. Clearing the pointer last
// makes a second call do nothing, so the destructor may follow an earlier Detach.
void AudioVoice::Detach() {
  if (!device_) return;
  device_->Bind();
  Release(main_);
  for (Layers& shot : oneShots_) Release(shot);
  oneShots_.clear();
  device_->Unregister(this);
  device_ = nullptr;
}

// --- What it plays --------------------------------------------------------------------------

void AudioVoice::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again does not interrupt it. A different clip ends the main sound but
  // leaves the one-shots running, and drops a stored start time, which was meant for the old clip.
  if (clip == clip_) return;
  if (device_) {
    device_->Bind();
    Release(main_);
  }
  clip_ = std::move(clip);
  pendingTime_ = 0.0f;
  if (device_ && clip_ && clip_->Channels() != 1 && blend_ > 0.0f) {
    Log::Warning("Audio clip '{0}' is stereo; it plays 2D, without position", clip_->Name());
  }
}

// --- How it sounds --------------------------------------------------------------------------

void AudioVoice::SetVolume(float volume) {
  // The test comes before the clamp because std::clamp passes NaN through.
  if (!std::isfinite(volume)) return;
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (!device_) return;
  device_->Bind();
  ApplyGains(main_);
  for (const Layers& shot : oneShots_) ApplyGains(shot);
}

void AudioVoice::SetPitch(float pitch) {
  if (!std::isfinite(pitch)) return;
  pitch_ = std::max(0.0f, pitch);
  if (!device_) return;
  device_->Bind();
  for (ALuint source : AllSources()) alSourcef(source, AL_PITCH, pitch_);
}

void AudioVoice::SetLoop(bool loop) {
  loop_ = loop;
  if (!device_) return;
  device_->Bind();
  // Only the main sound loops; one-shots are configured without looping. A source of 0 means that
  // layer is not in use.
  for (ALuint source : {main_.Spatial, main_.Flat}) {
    if (source) alSourcei(source, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
  }
}

// --- Playback -------------------------------------------------------------------------------

bool AudioVoice::Play() {
  if (!device_ || !clip_) return false;
  device_->Bind();
  // Play on a voice that still has sources restarts it on them. The rewind is needed because
  // OpenAL does not accept a new buffer on a source that is playing or paused.
  if (main_.Any()) {
    std::vector<ALuint> sources;
    for (ALuint source : {main_.Spatial, main_.Flat}) {
      if (source) sources.push_back(source);
    }
    alSourceRewindv(static_cast<ALsizei>(sources.size()), sources.data());
  } else if (!Acquire(main_, *clip_)) {
    return false;
  }
  // Must be set before Configure, which reads the clip's buffer and channel count from the layers.
  main_.Clip = clip_;
  main_.VolumeScale = 1.0f;
  Configure(main_, loop_);
  std::vector<ALuint> sources;
  for (ALuint source : {main_.Spatial, main_.Flat}) {
    if (!source) continue;
    if (pendingTime_ > 0.0f) {
      // A time set while stopped becomes a frame: 1.5 s at 48000 Hz is frame 72000. It is capped
      // at the last frame, since an offset at the very end is out of range, and set after
      // Configure, since it refers to the attached buffer.
      int frame =
          std::min(static_cast<int>(pendingTime_ * float(clip_->SampleRate())), std::max(0, clip_->Frames() - 1));
      alSourcei(source, AL_SAMPLE_OFFSET, frame);
    }
    sources.push_back(source);
  }
  // Started in one call so the 3D and the 2D part stay sample-aligned.
  PlayAll(sources);
  // Used once: the next Play starts at the beginning unless SetTime is called again.
  pendingTime_ = 0.0f;
  return true;
}

// Also ends the one-shots and returns every source, so the next Play has to acquire again and can
// fail if none is free.
void AudioVoice::Stop() {
  pendingTime_ = 0.0f;
  if (!device_) return;
  device_->Bind();
  Release(main_);
  for (Layers& shot : oneShots_) Release(shot);
  oneShots_.clear();
}

void AudioVoice::Pause() {
  if (!device_) return;
  device_->Bind();
  std::vector<ALuint> playing;
  for (ALuint source : AllSources()) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // Takes only sources that are really playing, from the main sound and the one-shots alike.
    if (state == AL_PLAYING) playing.push_back(source);
  }
  PauseAll(playing);
}

void AudioVoice::UnPause() {
  if (!device_) return;
  device_->Bind();
  std::vector<ALuint> paused;
  for (ALuint source : AllSources()) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // The filter matters here: playing a source that has already stopped would start it again from
    // the beginning, so a finished one-shot would be heard twice.
    if (state == AL_PAUSED) paused.push_back(source);
  }
  PlayAll(paused);
}

// Answers for the main sound alone; running one-shots do not count here.
bool AudioVoice::IsPlaying() const { return device_ && State(main_) == AL_PLAYING; }

bool AudioVoice::IsPaused() const { return device_ && State(main_) == AL_PAUSED; }

float AudioVoice::Time() const {
  // When nothing is playing or paused, the answer is the start time stored for the next Play,
  // which is 0 unless SetTime set one.
  if (!device_ || !main_.Any()) return pendingTime_;
  int state = State(main_);
  if (state != AL_PLAYING && state != AL_PAUSED) return pendingTime_;
  device_->Bind();
  ALfloat seconds = 0.0f;
  alGetSourcef(main_.Spatial ? main_.Spatial : main_.Flat, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void AudioVoice::SetTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  float length = clip_ ? clip_->Length() : 0.0f;
  if (length <= 0.0f) {
    pendingTime_ = 0.0f;
    return;
  }
  // A looping clip wraps: with a length of 2 s, 5 becomes 1 and -0.5 becomes 1.5. Without looping,
  // 5 is clamped to 2.
  if (loop_) {
    seconds = std::fmod(seconds, length);
    if (seconds < 0.0f) seconds += length;
  } else {
    seconds = std::clamp(seconds, 0.0f, length);
  }
  int state = device_ ? State(main_) : AL_STOPPED;
  // There is no position to move while stopped, so the time waits for Play.
  if (state != AL_PLAYING && state != AL_PAUSED) {
    pendingTime_ = seconds;
    return;
  }
  device_->Bind();
  std::vector<ALuint> sources;
  for (ALuint source : {main_.Spatial, main_.Flat}) {
    if (source) sources.push_back(source);
  }
  // Pause around the jump so both parts of a blended sound land on the same sample.
  if (state == AL_PLAYING) PauseAll(sources);
  // Clamping can leave the time at the full length, which is one frame too far: 2 s at 48000 Hz is
  // frame 96000, while the last frame is 95999.
  int frame = std::min(static_cast<int>(seconds * float(clip_->SampleRate())), std::max(0, clip_->Frames() - 1));
  for (ALuint source : sources) alSourcei(source, AL_SAMPLE_OFFSET, frame);
  if (state == AL_PLAYING) PlayAll(sources);
}

// --- Space ----------------------------------------------------------------------------------

void AudioVoice::SetPosition(const Vec3& position) {
  if (!IsFinite(position)) return;
  position_ = position;
  if (!device_) return;
  device_->Bind();
  // Only spatial sources are moved. The flat ones stay at the listener.
  ApplyPlacement(main_.Spatial);
  for (const Layers& shot : oneShots_) ApplyPlacement(shot.Spatial);
}

void AudioVoice::SetVelocity(const Vec3& velocity) {
  if (!IsFinite(velocity)) return;
  velocity_ = velocity;
  if (!device_) return;
  device_->Bind();
  ApplyPlacement(main_.Spatial);
  for (const Layers& shot : oneShots_) ApplyPlacement(shot.Spatial);
}

void AudioVoice::SetPlacement(const Vec3& position, const Vec3& velocity) {
  // Position and velocity are checked separately, so one bad value does not block the other.
  if (IsFinite(position)) position_ = position;
  if (IsFinite(velocity)) velocity_ = velocity;
  if (!device_) return;
  device_->Bind();
  ApplyPlacement(main_.Spatial);
  for (const Layers& shot : oneShots_) ApplyPlacement(shot.Spatial);
}

void AudioVoice::SetSpatialBlend(float blend) {
  if (!std::isfinite(blend)) return;
  blend_ = std::clamp(blend, 0.0f, 1.0f);
  if (!device_) return;
  device_->Bind();
  // Comes before the gains, so a sound that now needs both parts has them when the balance is set.
  // One-shots keep the layers they started with and only change gain.
  AddMissingLayer();
  ApplyGains(main_);
  for (const Layers& shot : oneShots_) ApplyGains(shot);
}

void AudioVoice::SetMinDistance(float distance) {
  if (!std::isfinite(distance)) return;
  minDistance_ = std::max(0.0f, distance);
  // Keeps the maximum at or above the minimum, which the clamp in SetMaxDistance requires. With a
  // maximum of 3, a new minimum of 5 raises both to 5.
  maxDistance_ = std::max(maxDistance_, minDistance_);
  if (!device_) return;
  device_->Bind();
  ApplyDistances(main_.Spatial);
  for (const Layers& shot : oneShots_) ApplyDistances(shot.Spatial);
}

void AudioVoice::SetMaxDistance(float distance) {
  // Infinity is let through on purpose of the clamp, which turns it into FLT_MAX; only NaN is
  // ignored.
  if (std::isnan(distance)) return;
  maxDistance_ = std::clamp(distance, minDistance_, FLT_MAX);  // "no limit" is the largest float
  if (!device_) return;
  device_->Bind();
  ApplyDistances(main_.Spatial);
  for (const Layers& shot : oneShots_) ApplyDistances(shot.Spatial);
}

void AudioVoice::SetRolloff(AudioRolloff rolloff) {
  rolloff_ = rolloff;
  if (!device_) return;
  device_->Bind();
  ApplyDistances(main_.Spatial);
  for (const Layers& shot : oneShots_) ApplyDistances(shot.Spatial);
}

// --- One-shots ------------------------------------------------------------------------------

bool AudioVoice::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!device_) return false;
  if (!clip) {
    Log::Warning("PlayOneShot was given no clip");
    return false;
  }
  device_->Bind();
  // Ended shots are cleared first, so that they neither count towards the limit nor cause a
  // running one to be cut.
  Reap();
  // At the limit the oldest one-shot is cut off to make room. Removing one is enough, as each call
  // adds at most one.
  if (static_cast<int>(oneShots_.size()) >= MaxOneShots) {
    Release(oneShots_.front());
    oneShots_.erase(oneShots_.begin());
  }
  Layers shot;
  shot.VolumeScale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 1.0f;
  // Nothing to undo on failure: Acquire has already given back a partly filled pair.
  if (!Acquire(shot, *clip)) return false;
  shot.Clip = clip;
  Configure(shot, false);
  std::vector<ALuint> sources;
  for (ALuint source : {shot.Spatial, shot.Flat}) {
    if (source) sources.push_back(source);
  }
  PlayAll(sources);
  oneShots_.push_back(std::move(shot));
  return true;
}

// Counts by state rather than by list size, because ended shots stay in the list until the next
// Reap.
int AudioVoice::ActiveOneShots() const {
  if (!device_) return 0;
  return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(), [this](const Layers& shot) {
    int state = State(shot);
    return state == AL_PLAYING || state == AL_PAUSED;
  }));
}

// --- Sources --------------------------------------------------------------------------------

bool AudioVoice::UsesSpatial(const AudioClip& clip) const { return clip.Channels() == 1 && blend_ > 0.0f; }

// Together with UsesSpatial this picks the layers. A mono clip is spatial only at blend 1, flat
// only at blend 0 and uses both in between; any other channel count is flat only, whatever the
// blend.
bool AudioVoice::UsesFlat(const AudioClip& clip) const { return clip.Channels() != 1 || blend_ < 1.0f; }

// All or nothing: if a blended sound needs two sources and gets one, that one goes back too, so no
// half sound plays and no source stays lent out.
bool AudioVoice::Acquire(Layers& layers, const AudioClip& clip) {
  if (UsesSpatial(clip) && !layers.Spatial) layers.Spatial = device_->AcquireSource();
  if (UsesFlat(clip) && !layers.Flat) layers.Flat = device_->AcquireSource();
  bool complete = (!UsesSpatial(clip) || layers.Spatial) && (!UsesFlat(clip) || layers.Flat);
  if (!complete) Release(layers);
  return complete;
}

void AudioVoice::Release(Layers& layers) {
  if (device_) {
    device_->ReleaseSource(layers.Spatial);
    device_->ReleaseSource(layers.Flat);
  }
  // Zeroing the names keeps a second Release from returning sources that may by then belong to
  // another voice. The clip is let go last, after its buffer is off the sources.
  layers.Spatial = 0;
  layers.Flat = 0;
  layers.Clip.reset();
}

void AudioVoice::Configure(const Layers& layers, bool loop) const {
  if (layers.Spatial) ConfigureSource(layers.Spatial, true, *layers.Clip, loop);
  if (layers.Flat) ConfigureSource(layers.Flat, false, *layers.Clip, loop);
  ApplyGains(layers);
}

// Sets every property the voice relies on, because a reused source still carries the values of its
// previous user. The source must not be playing or paused, or the buffer is refused.
void AudioVoice::ConfigureSource(unsigned source, bool spatial, const AudioClip& clip, bool loop) const {
  alSourcei(source, AL_BUFFER, static_cast<ALint>(clip.Buffer()));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_PITCH, pitch_);
  if (device_->HasDirectChannels()) {
    // A stereo clip goes to the speakers as recorded, left to left and right to right.
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, clip.Channels() == 2 ? AL_TRUE : AL_FALSE);
  }
  if (spatial) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    ApplyPlacement(source);
    ApplyDistances(source);
  } else {
    // At the listener, whatever the listener does: no panning, no fall-off, no Doppler.
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(source, AL_POSITION, zero);
    alSourcefv(source, AL_VELOCITY, zero);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(source, AL_MAX_DISTANCE, FLT_MAX);
    if (device_->HasSourceDistanceModel()) alSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
  }
  // Reading the error clears OpenAL's flag, so a refusal in here is not blamed on a later call.
  alGetError();
}

void AudioVoice::ApplyGains(const Layers& layers) const {
  if (!layers.Clip) return;
  float gain = volume_ * layers.VolumeScale;
  bool mono = layers.Clip->Channels() == 1;
  if (layers.Spatial) alSourcef(layers.Spatial, AL_GAIN, mono ? gain * blend_ : 0.0f);
  if (layers.Flat) alSourcef(layers.Flat, AL_GAIN, mono ? gain * (1.0f - blend_) : gain);
}

void AudioVoice::ApplyPlacement(unsigned spatial) const {
  if (!spatial) return;
  alSourcefv(spatial, AL_POSITION, ToOpenAlSpace(position_).data());
  alSourcefv(spatial, AL_VELOCITY, ToOpenAlSpace(velocity_).data());
}

void AudioVoice::ApplyDistances(unsigned spatial) const {
  if (!spatial) return;
  alSourcef(spatial, AL_REFERENCE_DISTANCE, minDistance_);
  alSourcef(spatial, AL_MAX_DISTANCE, maxDistance_);
  alSourcef(spatial, AL_ROLLOFF_FACTOR, 1.0f);
  // Without the per-source model the curve is the one set for the context, and rolloff_ has no
  // effect.
  if (device_->HasSourceDistanceModel()) {
    alSourcei(spatial, AL_DISTANCE_MODEL,
              rolloff_ == AudioRolloff::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
  }
}

void AudioVoice::AddMissingLayer() {
  if (!main_.Any() || !main_.Clip) return;
  const AudioClip& clip = *main_.Clip;
  // The sound already holds at least one layer, so at most one can be missing and a single source
  // is enough.
  bool addSpatial = UsesSpatial(clip) && !main_.Spatial;
  bool addFlat = UsesFlat(clip) && !main_.Flat;
  if (!addSpatial && !addFlat) return;
  ALuint existing = main_.Spatial ? main_.Spatial : main_.Flat;
  ALuint added = device_->AcquireSource();
  if (!added) return;  // keeps playing with the part it has
  // Buffer, loop and gains are in place before the new part starts, so it is not heard at a wrong
  // level.
  ConfigureSource(added, addSpatial, clip, loop_);
  (addSpatial ? main_.Spatial : main_.Flat) = added;
  ApplyGains(main_);

  ALint state = AL_STOPPED;
  alGetSourcei(existing, AL_SOURCE_STATE, &state);
  ALint frame = 0;
  if (state == AL_PLAYING) {
    // Hold the playing part, then start both from the same sample in one call.
    alSourcePause(existing);
    alGetSourcei(existing, AL_SAMPLE_OFFSET, &frame);
    alSourcei(added, AL_SAMPLE_OFFSET, frame);
    PlayAll({existing, added});
  } else if (state == AL_PAUSED) {
    // Playing and pausing at once puts the new part in the paused state. Left in its initial
    // state, it would be passed over by UnPause, which resumes only paused sources.
    alSourcePlay(added);
    alSourcePause(added);
    alGetSourcei(existing, AL_SAMPLE_OFFSET, &frame);
    alSourcei(added, AL_SAMPLE_OFFSET, frame);
  }
  // Stopped or not started: the next Play starts both.
}

// One layer speaks for both, since they are started, paused and resumed together. A voice with no
// sources reads as stopped.
int AudioVoice::State(const Layers& layers) const {
  if (!device_ || !layers.Any()) return AL_STOPPED;
  device_->Bind();
  ALint state = AL_STOPPED;
  alGetSourcei(layers.Spatial ? layers.Spatial : layers.Flat, AL_SOURCE_STATE, &state);
  return state;
}

// Gathers the main sound and the one-shots for settings that treat them alike, such as pitch and
// pausing.
std::vector<unsigned> AudioVoice::AllSources() const {
  std::vector<unsigned> sources;
  for (const Layers* layers : {&main_}) {
    if (layers->Spatial) sources.push_back(layers->Spatial);
    if (layers->Flat) sources.push_back(layers->Flat);
  }
  for (const Layers& shot : oneShots_) {
    if (shot.Spatial) sources.push_back(shot.Spatial);
    if (shot.Flat) sources.push_back(shot.Flat);
  }
  return sources;
}

// Gives back the sources of sounds that ran to their end. Paused sounds and sources not yet
// started are not in the stopped state and keep theirs.
void AudioVoice::Reap() {
  if (!device_) return;
  if (main_.Any() && State(main_) == AL_STOPPED) Release(main_);
  std::erase_if(oneShots_, [this](Layers& shot) {
    if (State(shot) != AL_STOPPED) return false;
    Release(shot);
    return true;
  });
}

}  // namespace sk
