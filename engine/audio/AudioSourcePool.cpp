/*
 * Hands out OpenAL sources, generating them on demand up to a limit and reusing released ones
 * first. all_ holds every source generated, free_ the idle ones; 0 stands for no source in both
 * Acquire and Release.
 */
#include "engine/audio/AudioSourcePool.h"

#include <AL/al.h>

#include <algorithm>
#include <cassert>

namespace sk {

void AudioSourcePool::Open(int limit) {
  Close();
  limit_ = std::max(0, limit);
}

void AudioSourcePool::Close() {
  if (!all_.empty()) {
    alSourceStopv(static_cast<ALsizei>(all_.size()), all_.data());
    alDeleteSources(static_cast<ALsizei>(all_.size()), all_.data());
    alGetError();
  }
  all_.clear();
  free_.clear();
  inUse_ = 0;
  limit_ = 0;
}

unsigned AudioSourcePool::Acquire() {
  if (!free_.empty()) {
    unsigned source = free_.back();
    free_.pop_back();
    ++inUse_;
    return source;
  }
  if (static_cast<int>(all_.size()) >= limit_) return 0;
  // Discards any older error, so the check below sees this alGenSources alone.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR || source == 0) {
    // The context's own limit is lower than asked for: that is the real limit.
    limit_ = static_cast<int>(all_.size());
    return 0;
  }
  all_.push_back(source);
  ++inUse_;
  return source;
}

void AudioSourcePool::Release(unsigned source) {
  if (source == 0) return;
  assert(std::find(free_.begin(), free_.end(), source) == free_.end() && "source released twice");
  alSourceStop(source);
  // Detaching lets the buffer be deleted; OpenAL refuses that while a source uses it.
  alSourcei(source, AL_BUFFER, 0);
  alGetError();
  free_.push_back(source);
  inUse_ = std::max(0, inUse_ - 1);
}

}  // namespace sk
