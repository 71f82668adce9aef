#pragma once
// A sound held in an OpenAL buffer: loaded from a WAV/OGG/FLAC file, made from samples, or
// synthesised. Shared between the voices that play it (they hold it by shared_ptr), so the
// buffer lives as long as anything may still play it.
//
// A clip never fails to exist: a file that is missing or unreadable is an error in the
// engine log, naming the path, and becomes a short silent placeholder, so the game runs on
// without that sound. Mono clips can be placed in 3D; stereo clips always play 2D.
#include <memory>
#include <span>
#include <string>

#include "engine/audio/ToneGenerator.h"

namespace sk {

class AudioDevice;

class AudioClip {
 public:
  // Reads the whole file through libsndfile. More than two channels are mixed down to mono.
  static std::shared_ptr<AudioClip> Load(AudioDevice& device, const std::string& path);
  // From interleaved samples in -1..1 (1 or 2 channels); `name` identifies it in logs.
  static std::shared_ptr<AudioClip> FromSamples(AudioDevice& device, std::span<const float> samples, int sampleRate,
                                                int channels, const std::string& name);
  // A synthesised mono tone.
  static std::shared_ptr<AudioClip> FromTone(AudioDevice& device, const ToneGenerator::Recipe& recipe,
                                             const std::string& name);
  // Logs `error` and returns the silence that stands in for a clip named `name`.
  static std::shared_ptr<AudioClip> Placeholder(AudioDevice& device, const std::string& name, const std::string& error);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // The path it was loaded from, or the name it was made with.
  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  int Frames() const { return frames_; }
  float Length() const { return sampleRate_ > 0 ? float(frames_) / float(sampleRate_) : 0.0f; }
  // True when this is the silence standing in for a sound that could not be made.
  bool IsPlaceholder() const { return placeholder_; }
  // The OpenAL buffer, 0 when there is no open device behind it.
  unsigned Buffer() const { return buffer_; }
  // The device whose buffer holds the sound; null once that device closed (or when it was
  // made without an open device). Only voices of this device can play it.
  const AudioDevice* Device() const { return device_; }

 private:
  friend class AudioDevice;

  AudioClip(AudioDevice& device, std::string name);
  static std::shared_ptr<AudioClip> Make(AudioDevice& device, const std::string& name);
  bool Upload(std::span<const float> samples, int sampleRate, int channels);
  // The device is closing: free the buffer, keep the description.
  void Detach();

  AudioDevice* device_ = nullptr;  // null once the device closed
  std::string name_;
  unsigned buffer_ = 0;
  int sampleRate_ = 0;
  int channels_ = 1;
  int frames_ = 0;
  bool placeholder_ = false;
};

}  // namespace sk
