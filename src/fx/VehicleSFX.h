#pragma once
// The sounds of any vehicle (trailers too): the tyres on each ground surface, impacts chosen
// by what was hit and how hard, and scraping while the body grinds along something. It sits
// inside the vehicle's hierarchy, finds the vehicle among its parents, reads its state every
// frame and listens to its collision events; nothing in the vehicle depends on it.
//
// Tyres: one source per surface met, added beside WheelsEffectSourceRef. Each frame the wheels
// on a surface decide its clip (the slip clip once one of them slips by 0.4 or more, louder
// with more slip; else the rolling clip, louder with speed up to 30 m/s); the volume eases
// towards that and the pitch follows the volume (0.7 silent … 1.2 full).
// Impacts: at most one every MinTimeBetweenCollisions seconds; a contact that moves mostly
// along the surface is a scrape instead. Scrapes: one source per scraping clip, beside
// FrictionEffectSourceRef, fading out over PlayFrictionTime after the last scraping contact.
#include <map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/data/AssetRef.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "fx/ColissionEvent.h"
#include "fx/FrictionSoundData.h"
#include "fx/WheelSoundData.h"

class GroundConfig;
class VehicleController;

class VehicleSFX : public sk::Component {
 public:
  // --- authored ------------------------------------------------------------------------------
  // Template of the tyre sources (its play-on-start flag, spatial blend, looping and distances
  // are copied); the new sources go on its object.
  sk::Ref<sk::AudioSource> WheelsEffectSourceRef;
  // Seconds of game time between two impact sounds.
  float MinTimeBetweenCollisions = 0.1f;
  // Impact speed (m/s) heard at full volume when no event gives one.
  float DefaultMagnitudeDivider = 20.0f;
  sk::AssetRef<sk::AudioClip> DefaultCollisionClip;
  // Impact sounds by layer and speed; the first match wins.
  std::vector<ColissionEvent> CollisionEvents;
  // The first scraping source; its own clip is the first scraping sound, and further scraping
  // sources go on its object.
  sk::Ref<sk::AudioSource> FrictionEffectSourceRef;
  // Seconds a scrape is heard after the last scraping contact.
  float PlayFrictionTime = 0.5f;
  sk::AssetRef<sk::AudioClip> DefaultFrictionClip;
  std::vector<ColissionEvent> FrictionEvents;

  // --- run-time ------------------------------------------------------------------------------
  sk::Ref<VehicleController> Vehicle;
  // One entry per surface met, kept for the component's life.
  std::map<const GroundConfig*, WheelSoundData> WheelSounds;
  // One entry per scraping clip met.
  std::map<const sk::AudioClip*, FrictionSoundData> FrictionSounds;
  sk::AssetRef<sk::AudioClip> CurrentFrictionClip;
  // Game time of the latest impact sound (−inf: none yet).
  float LastCollisionTime = -1e30f;

  // --- operations ----------------------------------------------------------------------------
  // Subscribed to the vehicle's collision events (begins / continues).
  void PlayCollisionSound(VehicleController& vehicle, const sk::Collision& collision);
  void PlayCollisionStayAction(VehicleController& vehicle, const sk::Collision& collision);
  void PlayFrictionSound(const sk::Collision& collision, float magnitude);
  // The impact clip for a layer and speed, and the speed that gives full volume with it.
  sk::AssetRef<sk::AudioClip> GetClipForCollision(int layer, float collisionMagnitude, float& magnitudeDivider) const;
  sk::AssetRef<sk::AudioClip> GetClipForFriction(int layer, float collisionMagnitude) const;

  // Whether the start found the vehicle (a failed start leaves the component disabled).
  bool Started() const { return started_; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<VehicleSFX>& r);

 protected:
  // The speed factor of this frame: the vehicle's speed over 30 m/s, clamped to 0 … 1.
  float SpeedFactor() const;

 private:
  void UpdateWheels(float speedFactor, float dt);
  void UpdateFriction(float speedFactor);
  WheelSoundData& SoundOf(const GroundConfig& ground);

  bool started_ = false;
  // The surfaces behind WheelSounds' keys, held so a key is never a dangling address.
  std::vector<sk::Ref<GroundConfig>> grounds_;
  sk::EventToken collisionToken_ = 0;
  sk::EventToken stayToken_ = 0;
};
