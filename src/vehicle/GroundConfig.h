#pragma once
// One kind of ground a wheel can roll on: the grip it gives the tyres, the rolling and skidding
// sounds, and the dust or smoke it throws. A data asset, shared by every component that names
// it ({"asset": "data/grounds/asphalt.json"}) and told apart by identity: two wheels are on the
// same surface when they hold the same GroundConfig.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/data/AssetRef.h"
#include "engine/data/DataAsset.h"
#include "engine/data/TemplateRef.h"
#include "engine/scene/Reflect.h"

class GroundConfig : public sk::DataAsset {
 public:
  // Label for authors.
  std::string Caption;
  // Rolling sound on this surface.
  sk::AssetRef<sk::AudioClip> IdleAudioClip;
  // Skidding sound on this surface.
  sk::AssetRef<sk::AudioClip> SlipAudioClip;
  // Particle systems (object templates): dust thrown while rolling, smoke or spray while skidding.
  sk::TemplateRef<> IdleParticles;
  sk::TemplateRef<> SlipParticles;
  // The particle amount follows the tyre temperature.
  bool TemperatureDependent = false;
  // The rolling particles follow the speed.
  bool SpeedDependent = false;
  // Stiffness of both friction curves of a wheel on this surface.
  float WheelStiffness = 1.0f;

  static void Reflect(sk::Reflector<GroundConfig>& r) {
    r.Base<sk::DataAsset>();
    r.Field("Caption", &GroundConfig::Caption);
    r.Field("IdleAudioClip", &GroundConfig::IdleAudioClip);
    r.Field("SlipAudioClip", &GroundConfig::SlipAudioClip);
    r.Field("IdleParticles", &GroundConfig::IdleParticles);
    r.Field("SlipParticles", &GroundConfig::SlipParticles);
    r.Field("TemperatureDependent", &GroundConfig::TemperatureDependent);
    r.Field("SpeedDependent", &GroundConfig::SpeedDependent);
    r.Field("WheelStiffness", &GroundConfig::WheelStiffness, sk::Range(0, 100));
  }
};
