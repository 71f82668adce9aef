#pragma once
// One scraping sound of a vehicle: its source and the game time of the last contact that
// scraped with its clip.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Ref.h"

struct FrictionSoundData {
  sk::Ref<sk::AudioSource> Source;
  float LastFrictionTime = 0.0f;
};
