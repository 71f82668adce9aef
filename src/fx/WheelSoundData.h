#pragma once
// The tyre sound of one ground surface on one vehicle: its source, and what the wheels on that
// surface did this frame (the highest slip among them and how many there were).
#include "engine/audio/AudioSource.h"
#include "engine/scene/Ref.h"

struct WheelSoundData {
  sk::Ref<sk::AudioSource> Source;
  float Slip = 0.0f;
  int WheelsCount = 0;
};
