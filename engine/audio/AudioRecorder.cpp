/*
 * Opens a 16-bit WAV through libsndfile, appends mixed frames to it and keeps a running frame
 * count. Open closes an earlier recording first, and Write ignores calls while no file is open.
 */
#include "engine/audio/AudioRecorder.h"

#include <sndfile.h>

#include "engine/core/Log.h"

namespace sk {

AudioRecorder::~AudioRecorder() { Close(); }

bool AudioRecorder::Open(const std::string& path, int sampleRate, int channels) {
  Close();
  if (sampleRate <= 0 || channels < 1 || channels > 2) {
    Log::Error("Cannot record {0} channels at {1} Hz to '{2}'", channels, sampleRate, path);
    return false;
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) {
    Log::Error("Cannot write the sound recording '{0}': {1}", path, sf_strerror(nullptr));
    return false;
  }
  // Floats beyond -1..1 are clipped rather than wrapped round.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  path_ = path;
  channels_ = channels;
  frames_ = 0;
  failed_ = false;
  return true;
}

void AudioRecorder::Close() {
  if (!file_) return;
  sf_close(file_);
  file_ = nullptr;
}

void AudioRecorder::Write(const float* samples, int frames) {
  if (!file_ || !samples || frames <= 0) return;
  const sf_count_t written = sf_writef_float(file_, samples, frames);
  // Counts frames, not floats: 100 stereo frames read 200 samples and add 100. A short write adds
  // just what was written.
  frames_ += written;
  // Only the first short write is logged; a successful Open arms the message again.
  if (written != frames && !failed_) {
    failed_ = true;
    Log::Error("Writing the sound recording '{0}' failed: {1}", path_, sf_strerror(file_));
  }
}

}  // namespace sk
