/*
 * Turns sound files, raw samples and synthesised tones into 16-bit OpenAL buffers. Each way of
 * making a clip checks its input, then ends in Upload or in a silent placeholder, so callers get a
 * clip object either way. A clip made with an open device registers itself there and keeps a plain
 * pointer to it. The device calls Detach when it closes; from then on the clip has only its
 * description, such as length and channel count.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>
#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace sk {

namespace {

// A placeholder is a hundredth of a second of silence: it plays, ends and is heard as nothing.
constexpr int PlaceholderRate = 44100;
constexpr int PlaceholderFrames = 441;

// The longest clip one OpenAL buffer takes (its size is a signed int of bytes).
constexpr int64_t MaxSamples = INT_MAX / int64_t(sizeof(int16_t));

}  // namespace

// With a closed device device_ stays null, and the clip is neither registered nor given a buffer.
AudioClip::AudioClip(AudioDevice& device, std::string name) : name_(std::move(name)) {
  if (device.IsOpen()) {
    device_ = &device;
    device.Register(this);
  }
}

// A null device_ means there is nothing to undo: the device has closed, or was never open.
// Otherwise Unregister must come before Detach, which clears device_.
AudioClip::~AudioClip() {
  if (!device_) return;
  device_->Unregister(this);
  Detach();
}

std::shared_ptr<AudioClip> AudioClip::Make(AudioDevice& device, const std::string& name) {
  return std::shared_ptr<AudioClip>(new AudioClip(device, name));
}

std::shared_ptr<AudioClip> AudioClip::Placeholder(AudioDevice& device, const std::string& name,
                                                  const std::string& error) {
  Log::Error("{0}", error);
  auto clip = Make(device, name);
  std::vector<float> silence(PlaceholderFrames, 0.0f);
  clip->Upload(silence, PlaceholderRate, 1);
  clip->placeholder_ = true;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(AudioDevice& device, const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // No handle exists after a failed open, so sf_strerror takes null to report that failure.
    return Placeholder(
        device, path,
        fmt::format("Cannot read audio clip '{0}': {1}; it plays as silence", path, sf_strerror(nullptr)));
  }
  if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
    sf_close(file);
    return Placeholder(device, path, fmt::format("Audio clip '{0}' holds no sound; it plays as silence", path));
  }
  // Files with more than two channels end up mono, so the size limit below is worked out for one
  // output channel.
  const int outChannels = info.channels > 2 ? 1 : info.channels;
  // MaxSamples counts 16-bit values across the channels: 2147483647 / 2 = 1073741823, which allows
  // 536870911 stereo frames. Dividing the limit rather than multiplying the frames avoids
  // overflow.
  if (info.frames > MaxSamples / outChannels) {
    sf_close(file);
    return Placeholder(device, path,
                       fmt::format("Audio clip '{0}' is too long ({1} frames); it plays as "
                                   "silence",
                                   path, info.frames));
  }
  std::vector<float> samples(size_t(info.frames) * info.channels);
  sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
  // The message is copied before sf_close, because the handle it is asked from is gone afterwards.
  std::string readError = sf_strerror(file);
  sf_close(file);
  if (read <= 0) {
    return Placeholder(device, path,
                       fmt::format("Cannot decode audio clip '{0}': {1}; it plays as silence", path, readError));
  }
  if (read < info.frames) {
    Log::Warning("Audio clip '{0}' ends early: {1} of {2} frames could be read", path, read, info.frames);
  }
  // Cuts off the part a short read never filled: 1000 frames read from a stereo file keep 2000
  // values.
  samples.resize(size_t(read) * info.channels);
  if (info.channels > 2) {
    Log::Warning("Audio clip '{0}' has {1} channels; it is mixed down to mono", path, info.channels);
    std::vector<float> mono(static_cast<size_t>(read));
    for (size_t frame = 0; frame < mono.size(); ++frame) {
      float sum = 0.0f;
      for (int c = 0; c < info.channels; ++c) sum += samples[frame * info.channels + c];
      // Taking the average keeps the mix in range: six channels at 1.0 sum to 6.0 and give 1.0.
      mono[frame] = sum / float(info.channels);
    }
    samples = std::move(mono);
  }
  auto clip = Make(device, path);
  if (!clip->Upload(samples, info.samplerate, outChannels)) {
    return Placeholder(device, path,
                       fmt::format("OpenAL refused the sound of audio clip '{0}'; it plays as "
                                   "silence",
                                   path));
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(AudioDevice& device, std::span<const float> samples, int sampleRate,
                                                  int channels, const std::string& name) {
  // Must come before the remainder test below, which would divide by zero for 0 channels.
  if (channels != 1 && channels != 2) {
    return Placeholder(device, name,
                       fmt::format("Audio clip '{0}': {1} channels are not playable (1 or 2); it "
                                   "plays as silence",
                                   name, channels));
  }
  // The sample count must form whole frames: 5 values in 2 channels would leave half a frame.
  if (sampleRate <= 0 || samples.empty() || samples.size() % size_t(channels) != 0 ||
      samples.size() > size_t(MaxSamples)) {
    return Placeholder(device, name,
                       fmt::format("Audio clip '{0}': {1} samples at {2} Hz in {3} channels are "
                                   "not a sound; it plays as silence",
                                   name, samples.size(), sampleRate, channels));
  }
  auto clip = Make(device, name);
  if (!clip->Upload(samples, sampleRate, channels)) {
    return Placeholder(device, name,
                       fmt::format("OpenAL refused the sound of audio clip '{0}'; it plays as "
                                   "silence",
                                   name));
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromTone(AudioDevice& device, const ToneGenerator::Recipe& recipe,
                                               const std::string& name) {
  // A device that only keeps time plays the tone's length, not its sound: silence will do.
  std::vector<float> samples = device.TimingOnly() ? std::vector<float>(ToneGenerator::FrameCount(recipe), 0.0f)
                                                   : ToneGenerator::Generate(recipe);
  // An empty result, from either branch above, means the recipe gives no frames.
  if (samples.empty()) {
    return Placeholder(device, name,
                       fmt::format("Tone '{0}' ({1} Hz, {2} s at {3} Hz) cannot be made; it "
                                   "plays as silence",
                                   name, recipe.Frequency, recipe.Seconds, recipe.SampleRate));
  }
  return FromSamples(device, samples, recipe.SampleRate, 1, name);
}

// The description is set first, so Length works even without a device. On failure buffer_ stays 0
// and no OpenAL buffer is left behind. Call it once per clip: a second call would overwrite
// buffer_ without deleting the earlier buffer.
bool AudioClip::Upload(std::span<const float> samples, int sampleRate, int channels) {
  sampleRate_ = sampleRate;
  channels_ = channels;
  frames_ = static_cast<int>(samples.size() / size_t(channels));
  if (!device_) return true;  // no device: the clip is a description only

  // 16-bit is what every OpenAL has and halves the memory of floats.
  std::vector<int16_t> pcm(samples.size());
  std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
    // NaN would pass through clamp and has no valid integer conversion, so anything not finite
    // becomes silence. 1.0 gives 32767, -1.0 gives -32767 and 3.0 is held at 32767.
    float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return static_cast<int16_t>(std::lrint(clamped * 32767.0f));
  });
  device_->Bind();
  // Clears any older error, so the check below speaks only for alGenBuffers.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    alGetError();
    return false;
  }
  buffer_ = buffer;
  return true;
}

// Clearing both fields makes a second call harmless. OpenAL refuses to delete a buffer still
// attached to a source, so voices have to let go first; AudioDevice::Close detaches them before
// the clips.
void AudioClip::Detach() {
  if (device_ && buffer_ != 0) {
    device_->Bind();
    alDeleteBuffers(1, &buffer_);
    alGetError();
  }
  buffer_ = 0;
  device_ = nullptr;
}

}  // namespace sk
