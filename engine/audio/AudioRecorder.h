#pragma once
// Writes what the audio device mixes to a WAV file (16-bit, the device's rate and channels),
// so a headless run can be listened to afterwards or measured: the game's sounds as a player
// would have heard them, frame by frame. The file is complete after every write (libsndfile
// updates the header as it goes) and is closed when the recorder goes.
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace sk {

class AudioRecorder {
 public:
  AudioRecorder() = default;
  ~AudioRecorder();
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  // Creates (or replaces) the file; false, with an error in the log naming it, when it cannot.
  bool Open(const std::string& path, int sampleRate, int channels);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // Interleaved floats in -1..1 (louder is clipped); `frames` × the channels given to Open.
  void Write(const float* samples, int frames);
  // Frames written so far.
  long long Frames() const { return frames_; }
  const std::string& Path() const { return path_; }

 private:
  SNDFILE* file_ = nullptr;
  std::string path_;
  int channels_ = 0;
  long long frames_ = 0;
  bool failed_ = false;  // a write failed (logged once)
};

}  // namespace sk
