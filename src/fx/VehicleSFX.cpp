/*
 * Turns the state and collision events of a vehicle into tyre, impact and scraping sounds. Start
 * finds the vehicle and subscribes to its events; the callbacks then pick a clip and either play a
 * one-shot at the contact or start a scraping source and stamp its time. Update does the gradual
 * part: it gathers the wheels per surface and moves each tyre source's volume, then fades the
 * scraping sources by the age of their stamps. The two maps carry this state between callbacks and
 * frames.
 */
#include "fx/VehicleSFX.h"

#include <algorithm>
#include <cmath>

#include "core/MathExtentions.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace {

// Speed (m/s) at which the rolling sound and the scrape are at full volume.
constexpr float FullSoundSpeed = 30.0f;
// Slip from which a surface plays its skid instead of its rolling sound.
constexpr float SlipSoundThreshold = 0.4f;
// Rate at which the tyre volume eases to its target (per second).
constexpr float TyreVolumeRate = 10.0f;
// Below this share of the impact speed along the contact normal a contact scrapes.
constexpr float ScrapeShare = 0.2f;
// The largest speed an impact's divider may stand for.
constexpr float MaxDivider = 40.0f;

float Now() { return sk::Engine::Clock().GameTime(); }

// The layer of the other side: its body's object when it has a body, else its collider's.
int OtherLayer(const sk::Collision& collision) {
  if (sk::GameObject* other = collision.OtherGameObject.Get()) return other->Layer();
  return 0;
}

// The layer of the other collider's own object.
int OtherColliderLayer(const sk::Collision& collision) {
  if (sk::Collider* collider = collision.OtherCollider.Get()) return collider->GetGameObject().Layer();
  return OtherLayer(collision);
}

}  // namespace

void VehicleSFX::Reflect(sk::Reflector<VehicleSFX>& r) {
  r.Field("WheelsEffectSourceRef", &VehicleSFX::WheelsEffectSourceRef);
  r.Field("MinTimeBetweenCollisions", &VehicleSFX::MinTimeBetweenCollisions);
  r.Field("DefaultMagnitudeDivider", &VehicleSFX::DefaultMagnitudeDivider);
  r.Field("DefaultCollisionClip", &VehicleSFX::DefaultCollisionClip);
  r.Field("CollisionEvents", &VehicleSFX::CollisionEvents);
  r.Field("FrictionEffectSourceRef", &VehicleSFX::FrictionEffectSourceRef);
  r.Field("PlayFrictionTime", &VehicleSFX::PlayFrictionTime);
  r.Field("DefaultFrictionClip", &VehicleSFX::DefaultFrictionClip);
  r.Field("FrictionEvents", &VehicleSFX::FrictionEvents);
}
SK_REGISTER_TYPE(VehicleSFX);

void VehicleSFX::Start() {
  Vehicle = GetComponentInParent<VehicleController>();
  if (!Vehicle) {
    sk::Log::Error("[{0}] VehicleSFX without VehicleController in parent", GetGameObject().Name);
    SetEnabled(false);
    return;
  }
  collisionToken_ = Vehicle->CollisionAction.Add(
      [this](VehicleController& vehicle, const sk::Collision& collision) { PlayCollisionSound(vehicle, collision); });
  stayToken_ = Vehicle->CollisionStayAction.Add([this](VehicleController& vehicle, const sk::Collision& collision) {
    PlayCollisionStayAction(vehicle, collision);
  });
  if (WheelsEffectSourceRef) WheelsEffectSourceRef->Volume = 0.0f;
  // Entering the reference source under its own clip lets PlayFrictionSound reuse it instead of
  // adding a second source for that clip.
  if (FrictionEffectSourceRef) {
    FrictionEffectSourceRef->Volume = 0.0f;
    FrictionEffectSourceRef->Stop();
    if (const sk::AudioClip* clip = FrictionEffectSourceRef->Clip.Get())
      FrictionSounds[clip] = FrictionSoundData{FrictionEffectSourceRef, Now()};
  }
  started_ = true;
}

void VehicleSFX::OnDestroy() {
  // The callbacks capture this component, so they are removed before it goes; the vehicle may
  // already be gone by then, hence the check.
  if (VehicleController* vehicle = Vehicle.Get()) {
    if (collisionToken_) vehicle->CollisionAction.Remove(collisionToken_);
    if (stayToken_) vehicle->CollisionStayAction.Remove(stayToken_);
  }
  for (auto& [ground, sound] : WheelSounds)
    if (sk::AudioSource* source = sound.Source.Get()) source->Stop();
  for (auto& [clip, sound] : FrictionSounds)
    if (sk::AudioSource* source = sound.Source.Get()) source->Stop();
}

float VehicleSFX::SpeedFactor() const {
  return Vehicle ? MathExtentions::Clamp(Vehicle->CurrentSpeed() / FullSoundSpeed) : 0.0f;
}

void VehicleSFX::Update() {
  if (!Vehicle) return;
  const float s = SpeedFactor();
  UpdateWheels(s, sk::Engine::Clock().DeltaTime());
  UpdateFriction(s);
}

// --- Tyres ------------------------------------------------------------------------------------

WheelSoundData& VehicleSFX::SoundOf(const GroundConfig& ground) {
  // Finds the surface's entry or makes it on first contact; map nodes do not move, so the returned
  // reference survives later insertions. Without a template source the entry still exists, and
  // UpdateWheels skips it after clearing its tallies.
  if (auto it = WheelSounds.find(&ground); it != WheelSounds.end()) return it->second;
  WheelSoundData data;
  if (sk::AudioSource* reference = WheelsEffectSourceRef.Get()) {
    auto* source = reference->GetGameObject().AddComponent<sk::AudioSource>();
    source->PlayOnAwake = reference->PlayOnAwake;
    source->SpatialBlend = reference->SpatialBlend;
    // A tyre sound is a loop heard over the car's own distances, whatever the template's
    // defaults are.
    source->Loop = reference->Loop;
    source->MinDistance = reference->MinDistance;
    source->MaxDistance = reference->MaxDistance;
    source->Rolloff = reference->Rolloff;
    source->Clip = ground.IdleAudioClip;
    source->Volume = 0.0f;
    source->Stop();
    data.Source = source;
  }
  grounds_.emplace_back(const_cast<GroundConfig*>(&ground));
  return WheelSounds.emplace(&ground, data).first->second;
}

void VehicleSFX::UpdateWheels(float s, float dt) {
  // First pass: each live wheel on a known surface adds to that surface's count, and the largest
  // slip among them is kept, so one skidding wheel is enough for the skid clip.
  for (const sk::Ref<Wheel>& ref : Vehicle->Wheels) {
    Wheel* wheel = ref.Get();
    if (!wheel || wheel->IsDead()) continue;
    const GroundConfig* ground = wheel->CurrentGroundConfig();
    if (!ground) continue;
    WheelSoundData& sound = SoundOf(*ground);
    sound.WheelsCount += 1;
    sound.Slip = std::max(sound.Slip, wheel->SlipNormalized);
  }
  // At 0.02 s a frame the volume covers a fifth of the gap to its target; from 0.1 s on, the cap
  // of 1 lands on the target instead of overshooting.
  const float ease = std::min(1.0f, TyreVolumeRate * dt);
  // Second pass: surfaces without wheels are visited too, so that one just left fades out instead
  // of stopping dead.
  for (auto& [ground, sound] : WheelSounds) {
    sk::AudioSource* source = sound.Source.Get();
    const bool slipping = sound.Slip >= SlipSoundThreshold;
    const sk::AssetRef<sk::AudioClip>& clip = slipping ? ground->SlipAudioClip : ground->IdleAudioClip;
    float target = slipping ? MathExtentions::Clamp(sound.Slip) : s;
    sound.Slip = 0.0f;
    const int wheels = sound.WheelsCount;
    sound.WheelsCount = 0;
    if (!source) continue;
    // A missing clip leaves the old one in place, so the sound fades out with what it was playing.
    if (clip && clip.Get() != source->Clip.Get()) source->Clip = clip;
    if (s == 0.0f || wheels == 0 || !clip) target = 0.0f;
    source->Volume += (target - source->Volume) * ease;
    source->Pitch = 0.7f + 0.5f * source->Volume;
    const bool silent = sk::Mathf::Approximately(source->Volume, 0.0f);
    if (silent && source->IsPlaying())
      source->Stop();
    else if (!silent && !source->IsPlaying())
      source->Play();
  }
}

// --- Impacts ----------------------------------------------------------------------------------

void VehicleSFX::PlayCollisionStayAction(VehicleController&, const sk::Collision& collision) {
  // Continuing contacts use the full relative speed and are not held to MinTimeBetweenCollisions,
  // since each one has to renew the scrape's time.
  PlayFrictionSound(collision, glm::length(collision.RelativeVelocity));
}

void VehicleSFX::PlayCollisionSound(VehicleController&, const sk::Collision& collision) {
  if (!Vehicle || collision.Contacts.empty() || !Vehicle->VehicleIsVisible()) return;
  const int layer = OtherLayer(collision);
  const float now = Now();
  if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
  // The time is taken before the kind of contact is known, so a scrape or an impact without a clip
  // also holds off the next impact.
  LastCollisionTime = now;

  const sk::Vec3 velocity = collision.RelativeVelocity;
  const float magnitude = glm::length(velocity);
  const sk::Vec3 normal = collision.Contacts.front().Normal;
  // Cosine between the motion and the first contact's normal: 10 m/s with 1.5 m/s along the normal
  // gives 0.15, under 0.2, so it counts as a scrape. Zero speed gives 0 without dividing by it.
  const float along = magnitude > 0.0f ? glm::dot(velocity / magnitude, normal) : 0.0f;
  if (along < ScrapeShare) {
    PlayFrictionSound(collision, magnitude);
    return;
  }
  float divider = DefaultMagnitudeDivider;
  sk::AssetRef<sk::AudioClip> clip = GetClipForCollision(layer, magnitude, divider);
  if (!clip) return;  // no default clip: no sound
  // At 12 m/s a divider of 15 gives volume 0.8; a divider of 100 is cut to 40, so 40 m/s is
  // already full volume. A divider of zero or less ends up as full volume without a division.
  divider = std::clamp(divider, 0.0f, MaxDivider);
  const float volume = divider > 0.0f ? MathExtentions::Clamp(magnitude / divider) : 1.0f;
  // Heard as far as the vehicle's own sounds are.
  const float reach = FrictionEffectSourceRef ? FrictionEffectSourceRef->MinDistance : 1.0f;
  sk::AudioSource::PlayClipAtPoint(clip, collision.Contacts.front().Point, volume, reach);
}

sk::AssetRef<sk::AudioClip> VehicleSFX::GetClipForCollision(int layer, float collisionMagnitude,
                                                            float& magnitudeDivider) const {
  for (const ColissionEvent& event : CollisionEvents) {
    if (!event.Matches(layer, collisionMagnitude)) continue;
    // The range's upper end serves as the full-volume speed; an endless range has none, so the
    // default is used.
    magnitudeDivider = std::isinf(event.MaxMagnitudeCollision) ? DefaultMagnitudeDivider : event.MaxMagnitudeCollision;
    // A matching entry with no clip ends the search too, so the impact is silent rather than using
    // the default clip.
    return event.AudioClip;
  }
  magnitudeDivider = DefaultMagnitudeDivider;
  return DefaultCollisionClip;
}

sk::AssetRef<sk::AudioClip> VehicleSFX::GetClipForFriction(int layer, float collisionMagnitude) const {
  for (const ColissionEvent& event : FrictionEvents)
    if (event.Matches(layer, collisionMagnitude)) return event.AudioClip;
  return DefaultFrictionClip;
}

// --- Scraping ---------------------------------------------------------------------------------

void VehicleSFX::PlayFrictionSound(const sk::Collision& collision, float magnitude) {
  // Below 1 m/s a scrape is not renewed, so a vehicle resting against something falls silent.
  if (!Vehicle || Vehicle->CurrentSpeed() < 1.0f) return;
  sk::AssetRef<sk::AudioClip> clip = GetClipForFriction(OtherColliderLayer(collision), magnitude);
  CurrentFrictionClip = clip;
  if (!clip) return;
  // Sources are keyed by clip: contacts that choose the same clip share one source, whatever was
  // hit.
  auto it = FrictionSounds.find(clip.Get());
  if (it == FrictionSounds.end()) {
    if (!FrictionEffectSourceRef) return;
    auto* source = FrictionEffectSourceRef->GetGameObject().AddComponent<sk::AudioSource>();
    source->Clip = clip;
    // Heard where the car is, and held while the contact lasts.
    source->SpatialBlend = FrictionEffectSourceRef->SpatialBlend;
    source->Loop = true;
    source->PlayOnAwake = false;
    source->Volume = 0.0f;
    it = FrictionSounds.emplace(clip.Get(), FrictionSoundData{source, Now()}).first;
  }
  FrictionSoundData& sound = it->second;
  if (sk::AudioSource* source = sound.Source.Get(); source && !source->IsPlaying()) source->Play();
  sound.LastFrictionTime = Now();
}

void VehicleSFX::UpdateFriction(float s) {
  const float now = Now();
  for (auto& [clip, sound] : FrictionSounds) {
    sk::AudioSource* source = sound.Source.Get();
    if (!source || !source->IsPlaying()) continue;
    const float elapsed = now - sound.LastFrictionTime;
    // The negated test also catches a zero or negative fade time before it is used as a divisor
    // below.
    if (elapsed > PlayFrictionTime || !(PlayFrictionTime > 0.0f)) {
      source->Pitch = 0.0f;
      source->Volume = 0.0f;
      source->Stop();
    } else {
      source->Pitch = 0.4f + 0.8f * s;
      // At 15 m/s, 0.2 s after the last contact with a fade time of 0.5 s, this gives 0.5 * 0.6 =
      // 0.3.
      source->Volume = s * (1.0f - elapsed / PlayFrictionTime);
    }
  }
}
