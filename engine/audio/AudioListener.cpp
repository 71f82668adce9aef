/*
 * Enabling and disabling report the component to the current AudioSystem, which picks the active
 * listener; with no system, nothing is registered and IsActiveListener is false.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace sk {

SK_REGISTER_TYPE(AudioListener);

bool AudioListener::IsActiveListener() const {
  AudioSystem* system = AudioSystem::Current();
  return system && system->ActiveListener() == this;
}

void AudioListener::OnEnable() {
  if (AudioSystem* system = AudioSystem::Current()) system->Register(*this);
}

void AudioListener::OnDisable() {
  if (AudioSystem* system = AudioSystem::Current()) system->Unregister(*this);
}

}  // namespace sk
