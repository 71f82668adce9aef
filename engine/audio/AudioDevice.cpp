/*
 * Owns the OpenAL device, its context and the pool of sources, and tracks the voices and clips
 * that depend on them. Open tries a real output and falls back to a loopback device whose mix is
 * thrown away; every route goes through CreateContext. Update, given the elapsed time, moves the
 * discarding backend forward and clears out finished voices. Close detaches voices and clips while
 * the context still exists. Listener settings and master volume are kept in members, so they can
 * be set before opening and survive a reopen.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioRecorder.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/OpenAlSpace.h"
#include "engine/core/Log.h"

namespace sk {

namespace {

// Also sets the size of scratch_, so Render must not ask for more than this at once; in stereo
// that is 2048 floats.
constexpr int RenderChunkFrames = 1024;

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Extension functions are looked up at run time and may come back null, so the caller checks each
// before use.
template <typename Function>
Function LoadAlcFunction(const char* name) {
  return reinterpret_cast<Function>(alcGetProcAddress(nullptr, name));
}

}  // namespace

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() { Close(); }

// True does not mean that sound is audible: the fallback to the discarding backend also returns
// true. Backend-dependent code has to look at backend_.
bool AudioDevice::Open(const std::string& deviceName, int sourceLimit) {
  Close();
  // A null name asks OpenAL for its default device.
  ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device) {
    // Without a sound card OpenAL Soft fails here, misleadingly with "out of memory".
    ALCenum error = alcGetError(nullptr);
    Log::Info("No audio output device{0} (OpenAL: {1}); sound is mixed and discarded",
              deviceName.empty() ? std::string() : " '" + deviceName + "'", alcGetString(nullptr, error));
    return OpenLoopbackDevice(AudioBackend::Discard, DefaultSampleRate, true, sourceLimit);
  }
  device_ = device;
  // Pairs of key and value, ended by 0. At least one mono source is requested even if sourceLimit
  // is 0 or negative.
  const ALCint attributes[] = {ALC_MONO_SOURCES, std::max(1, sourceLimit), 0};
  if (!CreateContext(attributes, sourceLimit)) {
    Log::Warning("The audio output device refused a context; sound is mixed and discarded");
    // The device must be closed here, since OpenLoopbackDevice overwrites device_ and the handle
    // would be lost.
    alcCloseDevice(device_);
    device_ = nullptr;
    return OpenLoopbackDevice(AudioBackend::Discard, DefaultSampleRate, true, sourceLimit);
  }
  backend_ = AudioBackend::Device;
  const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  backendName_ = name ? name : "audio device";
  ALCint frequency = 0;
  // Asks for the rate actually in use; the default stands in if the query yields nothing positive.
  alcGetIntegerv(device_, ALC_FREQUENCY, 1, &frequency);
  sampleRate_ = frequency > 0 ? frequency : DefaultSampleRate;
  channels_ = 2;
  return true;
}

bool AudioDevice::OpenDiscard(int sampleRate, int sourceLimit, bool stereo) {
  Close();
  return OpenLoopbackDevice(AudioBackend::Discard, sampleRate, stereo, sourceLimit);
}

bool AudioDevice::OpenLoopback(int sampleRate, bool stereo, int sourceLimit) {
  Close();
  return OpenLoopbackDevice(AudioBackend::Loopback, sampleRate, stereo, sourceLimit);
}

// Expects that nothing is open, which is why the callers close first or clean up a failed device.
// Each failure after the device was opened closes it and resets device_, so the object is left
// closed.
bool AudioDevice::OpenLoopbackDevice(AudioBackend backend, int sampleRate, bool stereo, int sourceLimit) {
  if (sampleRate <= 0) {
    Log::Error("Audio sample rate {0} is not usable", sampleRate);
    return false;
  }
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    Log::Error("OpenAL has no loopback device (ALC_SOFT_loopback); no sound");
    return false;
  }
  auto openLoopback = LoadAlcFunction<LPALCLOOPBACKOPENDEVICESOFT>("alcLoopbackOpenDeviceSOFT");
  auto isFormatSupported = LoadAlcFunction<LPALCISRENDERFORMATSUPPORTEDSOFT>("alcIsRenderFormatSupportedSOFT");
  auto renderSamples = LoadAlcFunction<LPALCRENDERSAMPLESSOFT>("alcRenderSamplesSOFT");
  if (!openLoopback || !isFormatSupported || !renderSamples) {
    Log::Error("OpenAL's loopback functions are missing; no sound");
    return false;
  }
  device_ = openLoopback(nullptr);
  if (!device_) {
    Log::Error("OpenAL could not open a loopback device; no sound");
    return false;
  }
  const ALCint channels = stereo ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
  // Loopback can render only formats the device accepts, so this is asked before a context is
  // created with them.
  if (!isFormatSupported(device_, sampleRate, channels, ALC_FLOAT_SOFT)) {
    Log::Error("OpenAL cannot mix {0} Hz {1} floats; no sound", sampleRate, stereo ? "stereo" : "mono");
    alcCloseDevice(device_);
    device_ = nullptr;
    return false;
  }
  std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT,
                                    channels,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_FLOAT_SOFT,
                                    ALC_FREQUENCY,
                                    sampleRate,
                                    ALC_MONO_SOURCES,
                                    std::max(1, sourceLimit)};
  if (alcIsExtensionPresent(device_, "ALC_SOFT_HRTF")) {
    // Plain panning: what is measured does not depend on a head model picked up from the
    // machine's configuration.
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  }
  // The terminator goes in last, after the optional HRTF pair; anything behind it would be
  // ignored.
  attributes.push_back(0);
  if (!CreateContext(attributes.data(), sourceLimit)) {
    Log::Error("OpenAL refused a loopback context; no sound");
    alcCloseDevice(device_);
    device_ = nullptr;
    return false;
  }
  backend_ = backend;
  backendName_ = backend == AudioBackend::Discard ? "discarding loopback (no output device)" : "loopback";
  sampleRate_ = sampleRate;
  channels_ = stereo ? 2 : 1;
  renderSamples_ = renderSamples;
  // Holds one full chunk of interleaved samples and needs channels_ to be set already.
  scratch_.assign(size_t(RenderChunkFrames) * channels_, 0.0f);
  return true;
}

// On failure context_ is null and the caller must close device_. The context is made current
// before the first al call, because those calls act on the current context.
bool AudioDevice::CreateContext(const ALCint* attributes, int sourceLimit) {
  context_ = alcCreateContext(device_, attributes);
  if (!context_) return false;
  alcMakeContextCurrent(context_);
  alGetError();
  sourceDistanceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
  // Lets each source use its own distance model; without the extension, the context-wide model set
  // below applies to them all.
  if (sourceDistanceModel_) alEnable(AL_SOURCE_DISTANCE_MODEL);
  directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels");
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alGetError();
  sources_.Open(sourceLimit);
  // A new context starts with OpenAL's default listener, so the remembered values are sent again.
  ApplyListener();
  return true;
}

// Undoes an open in reverse order of dependence; on a closed device it returns at once, so the
// destructor and the Open methods can call it freely.
void AudioDevice::Close() {
  if (!device_) return;
  Bind();
  temporaries_.clear();
  // Voices go before clips, since a buffer attached to a source cannot be deleted. Both loops walk
  // a copy, so a change to the list during Detach cannot disturb them.
  for (AudioVoice* voice : std::vector<AudioVoice*>(voices_)) voice->Detach();
  voices_.clear();
  for (AudioClip* clip : std::vector<AudioClip*>(clips_)) clip->Detach();
  clips_.clear();
  sources_.Close();
  if (context_) {
    // A context should not be current when destroyed. Another device's context is left current if
    // that is the one in use.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    context_ = nullptr;
  }
  alcCloseDevice(device_);
  device_ = nullptr;
  backend_ = AudioBackend::None;
  backendName_ = "none";
  sampleRate_ = 0;
  channels_ = 0;
  renderSamples_ = nullptr;
  pendingFrames_ = 0.0;
  scratch_.clear();
  skippedSounds_ = 0;
  exhaustionLogged_ = false;
}

// Only the discarding backend needs time fed in by hand; a real device runs on its own, and a
// loopback advances when samples are requested.
void AudioDevice::Update(float deltaSeconds) {
  if (!IsOpen()) return;
  if (backend_ == AudioBackend::Discard && std::isfinite(deltaSeconds) && deltaSeconds > 0.0f) {
    pendingFrames_ += double(deltaSeconds) * sampleRate_;
    double whole = std::floor(pendingFrames_);
    // The fraction is carried over so that time does not drift: 1/64 s at 44100 Hz is 689.0625
    // frames, so 689 are rendered and 0.0625 waits, until the sixteenth update renders 690.
    pendingFrames_ -= whole;
    // The cap of 1073741824 frames keeps the conversion to int in range after a huge time step.
    Render(static_cast<int>(std::min(whole, double(1 << 30))));
  }
  Bind();
  for (AudioVoice* voice : voices_) voice->Reap();
  // Paused temporaries are kept. Erasing after the loop means that none is destroyed while voices_
  // is being walked.
  std::erase_if(temporaries_,
                [](const std::unique_ptr<AudioVoice>& voice) { return !voice->IsPlaying() && !voice->IsPaused(); });
}

// Works in pieces that fit scratch_, each overwriting the last once the recorder has had it: 2500
// frames run as 1024, 1024 and 452. Without a loopback it does nothing.
void AudioDevice::Render(int frames) {
  if (!renderSamples_) return;
  while (frames > 0) {
    int chunk = std::min(frames, RenderChunkFrames);
    renderSamples_(device_, scratch_.data(), chunk);
    if (recorder_) recorder_->Write(scratch_.data(), chunk);
    frames -= chunk;
  }
}

// The buffer must hold frames times channels_ floats. With no buffer or no frames, it only tells
// whether this backend can render.
bool AudioDevice::RenderSamples(float* out, int frames) {
  if (!out || frames <= 0) return renderSamples_ != nullptr;
  if (!renderSamples_) {
    // A backend that cannot render still fills the buffer with silence; on a closed device
    // channels_ is 0, so nothing is written.
    std::fill(out, out + size_t(frames) * channels_, 0.0f);
    return false;
  }
  renderSamples_(device_, out, frames);
  if (recorder_) recorder_->Write(out, frames);
  return true;
}

// Like the other listener setters, it ignores values that are not finite and stores good ones even
// without a context, for ApplyListener to send later.
void AudioDevice::SetListenerPosition(const Vec3& position) {
  if (!IsFinite(position)) return;
  listenerPosition_ = position;
  if (!context_) return;
  Bind();
  alListenerfv(AL_POSITION, ToOpenAlSpace(listenerPosition_).data());
}

void AudioDevice::SetListenerVelocity(const Vec3& velocity) {
  if (!IsFinite(velocity)) return;
  listenerVelocity_ = velocity;
  if (!context_) return;
  Bind();
  alListenerfv(AL_VELOCITY, ToOpenAlSpace(listenerVelocity_).data());
}

void AudioDevice::SetListenerOrientation(const Vec3& forward, const Vec3& up) {
  if (!IsFinite(forward) || !IsFinite(up)) return;
  // Keep a proper frame: unit forward, and up made perpendicular to it.
  float forwardLength = glm::length(forward);
  // Too short to give a direction; the previous orientation stays, as both members are written
  // only after the checks.
  if (forwardLength < 1e-6f) return;
  Vec3 f = forward / forwardLength;
  // Removes the part of up that lies along forward: forward (0, 0, 2) and up (0, 1, 1) give f (0,
  // 0, 1) and u (0, 1, 0).
  Vec3 u = up - f * glm::dot(up, f);
  float upLength = glm::length(u);
  if (upLength < 1e-6f) return;  // up along forward: no way to tell left from right
  listenerForward_ = f;
  listenerUp_ = u / upLength;
  if (!context_) return;
  Bind();
  auto at = ToOpenAlSpace(listenerForward_);
  auto alUp = ToOpenAlSpace(listenerUp_);
  const ALfloat orientation[6] = {at[0], at[1], at[2], alUp[0], alUp[1], alUp[2]};
  alListenerfv(AL_ORIENTATION, orientation);
}

// An unrotated listener looks along +Z with +Y up.
void AudioDevice::SetListenerRotation(const Quat& rotation) {
  SetListenerOrientation(rotation * Vec3(0.0f, 0.0f, 1.0f), rotation * Vec3(0.0f, 1.0f, 0.0f));
}

// Held to 0..1, so 1.5 becomes 1; a NaN or infinite volume leaves the old one in place.
void AudioDevice::SetMasterVolume(float volume) {
  if (!std::isfinite(volume)) return;
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (!context_) return;
  Bind();
  alListenerf(AL_GAIN, masterVolume_);
}

void AudioDevice::ApplyListener() {
  SetListenerPosition(listenerPosition_);
  SetListenerVelocity(listenerVelocity_);
  SetListenerOrientation(listenerForward_, listenerUp_);
  SetMasterVolume(masterVolume_);
}

// The voice belongs to temporaries_ until Update finds it finished or Close clears the list; if
// Play fails, it is destroyed on return.
bool AudioDevice::PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vec3& position, float volume) {
  if (!IsOpen()) return false;
  if (!clip) {
    Log::Warning("PlayClipAtPoint was given no clip");
    return false;
  }
  auto voice = std::make_unique<AudioVoice>(*this);
  voice->SetClip(clip);
  voice->SetSpatialBlend(1.0f);
  voice->SetPosition(position);
  voice->SetVolume(volume);
  if (!voice->Play()) return false;
  temporaries_.push_back(std::move(voice));
  return true;
}

// OpenAL calls go to whichever context is current, so with several devices each must select its
// own before calling.
void AudioDevice::Bind() const {
  if (context_ && alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

unsigned AudioDevice::AcquireSource() {
  unsigned source = sources_.Acquire();
  // Source 0 means none was free. A closed device is not counted as a skip, and the warning
  // appears once per opening because Close resets the flag.
  if (source == 0 && IsOpen()) {
    ++skippedSounds_;
    if (!exhaustionLogged_) {
      exhaustionLogged_ = true;
      Log::Warning(
          "All {0} audio sources are in use; sounds are skipped until some end "
          "(further skips are counted, not logged)",
          sources_.Limit());
    }
  }
  return source;
}

void AudioDevice::ReleaseSource(unsigned source) { sources_.Release(source); }

// The lists hold plain pointers and own nothing, so a voice or clip must unregister before it
// dies, or Update and Close would reach a dead object.
void AudioDevice::Register(AudioVoice* voice) { voices_.push_back(voice); }

void AudioDevice::Unregister(AudioVoice* voice) { std::erase(voices_, voice); }

void AudioDevice::Register(AudioClip* clip) { clips_.push_back(clip); }

void AudioDevice::Unregister(AudioClip* clip) { std::erase(clips_, clip); }

}  // namespace sk
