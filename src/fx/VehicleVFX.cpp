/*
 * Throws dust and skid particles at the wheels, lays trails behind slipping ones and plays impact
 * effects at contacts. Awake finds the vehicle, subscribes to its events and makes a holder object
 * for the effects; Update then goes over the wheels each frame. A trail goes round a loop:
 * GetTrail takes it from the free list or copies the template, UpdateTrail keeps it at the wheel
 * while the slip lasts, and WaitVisibleTrail puts it back on the list after a wait. Surface
 * particle systems are made once per path and shared by the wheels.
 */
#include "fx/VehicleVFX.h"

#include <cmath>

#include "core/MathExtentions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "vehicle/GroundConfig.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace {

// Speed (m/s) from which the rolling dust of a speed-dependent surface is at full amount.
constexpr float FullDustSpeed = 30.0f;
// Below this speed (m/s) a continuing contact throws no particles.
constexpr float MinStaySpeed = 1.0f;

float Now() { return sk::Engine::Clock().GameTime(); }

int OtherLayer(const sk::Collision& collision) {
  if (sk::GameObject* other = collision.OtherGameObject.Get()) return other->Layer();
  return 0;
}

}  // namespace

void VehicleVFX::Reflect(sk::Reflector<VehicleVFX>& r) {
  r.Field("MinTimeBetweenCollisions", &VehicleVFX::MinTimeBetweenCollisions);
  r.Field("DefaultCollisionParticles", &VehicleVFX::DefaultCollisionParticles);
  r.Field("CollisionParticlesList", &VehicleVFX::CollisionParticlesList);
  r.Field("TrailRef", &VehicleVFX::TrailRef);
}
SK_REGISTER_TYPE(VehicleVFX);

void VehicleVFX::Awake() {
  // The authored trail is a template: it is switched off here, and GetTrail switches on the
  // copies.
  if (TrailRef) TrailRef->GetGameObject().SetActive(false);
  Vehicle = GetComponentInParent<VehicleController>();
  if (!Vehicle) {
    sk::Log::Error("[{0}] VehicleVFX without VehicleController in parent", GetGameObject().Name);
    SetEnabled(false);
    return;
  }
  resetToken_ = Vehicle->ResetVehicleAction.Add([this] { ResetAllTrails(); });
  collisionToken_ = Vehicle->CollisionAction.Add([this](VehicleController& vehicle, const sk::Collision& collision) {
    PlayCollisionParticles(vehicle, collision);
  });
  stayToken_ = Vehicle->CollisionStayAction.Add(
      [this](VehicleController& vehicle, const sk::Collision& collision) { CollisionStay(vehicle, collision); });
  ParentForEffects = sk::GameObject::Create("Effects for " + Vehicle->GetGameObject().Name);
  for (const sk::Ref<Wheel>& wheel : Vehicle->Wheels)
    if (wheel) activeTrails_[wheel.Get()] = {};
  found_ = true;
}

void VehicleVFX::OnDestroy() {
  if (VehicleController* vehicle = Vehicle.Get()) {
    if (resetToken_) vehicle->ResetVehicleAction.Remove(resetToken_);
    if (collisionToken_) vehicle->CollisionAction.Remove(collisionToken_);
    if (stayToken_) vehicle->CollisionStayAction.Remove(stayToken_);
  }
  // The trails on the ground and the surfaces' systems go with the vehicle's effects.
  if (sk::GameObject* holder = ParentForEffects.Get()) sk::GameObject::Destroy(holder);
}

void VehicleVFX::Update() {
  if (Vehicle) UpdateWheels();
}

// --- Wheels -----------------------------------------------------------------------------------

sk::ParticleSystem* VehicleVFX::GroundParticles(const sk::TemplateRef<>& particles) {
  if (!particles || !ParentForEffects) return nullptr;
  // A failed attempt is remembered as null as well, so it is made once rather than every frame.
  if (auto it = groundParticles_.find(particles.Path); it != groundParticles_.end()) return it->second.Get();
  sk::GameObject* object = particles.Instantiate(&ParentForEffects->GetTransform());
  sk::ParticleSystem* system = object ? object->GetComponent<sk::ParticleSystem>() : nullptr;
  if (object && !system) sk::Log::Error("[{0}] {1} is no particle system", GetGameObject().Name, particles.Path);
  groundParticles_[particles.Path] = system;
  return system;
}

void VehicleVFX::UpdateWheels() {
  // One random value per frame is shared by the wheels, so their dust varies together.
  const float r = sk::Random::Global().Value();
  const bool visible = Vehicle->VehicleIsVisible();
  for (const sk::Ref<Wheel>& ref : Vehicle->Wheels) {
    Wheel* wheel = ref.Get();
    if (!wheel) continue;
    const GroundConfig* ground = wheel->CurrentGroundConfig();
    const bool hasSlip = wheel->HasForwardSlip() || wheel->HasSideSlip();
    const bool dead = wheel->IsDead();
    if (!dead && ground && visible) {
      if (sk::ParticleSystem* system = GroundParticles(hasSlip ? ground->SlipParticles : ground->IdleParticles)) {
        const float t = ground->TemperatureDependent ? wheel->WheelTemperature : 1.0f;
        const float s =
            !hasSlip && ground->SpeedDependent ? MathExtentions::Clamp(Vehicle->CurrentSpeed() / FullDustSpeed) : 1.0f;
        // With r 0.5, t 1 and a wheel rolling at 15 m/s on a speed-dependent surface, the amount
        // is 0.5 * 1 * 0.5 = 0.25.
        EmitGroundParticle(*wheel, *system, r * t * s);
      }
    }
    // Trails do not depend on visibility; a dead or airborne wheel counts as not slipping, which
    // releases its trail.
    UpdateTrail(*wheel, !dead && wheel->IsGrounded() && hasSlip);
  }
}

void VehicleVFX::EmitGroundParticle(Wheel& wheel, sk::ParticleSystem& system, float k) {
  const sk::Vec3 at = wheel.GetTransform().Position();
  const sk::WheelHit& hit = wheel.GetHit();
  sk::EmitParams params;
  // The wheel's place at the height of the contact, so the particle starts at the ground and not
  // at the hub.
  params.Position = sk::Vec3(at.x, hit.Point.y, at.z);
  params.Velocity = hit.SidewaysDir * hit.SidewaysSlip - hit.ForwardDir * hit.ForwardSlip;
  // Size has a floor of 1 but lifetime has none: with k 0.25, a size of 3 gives 1, not 0.75, and a
  // lifetime of 2 gives 0.5.
  params.StartSize = std::max(1.0f, k * system.StartSize);
  params.StartLifetime = k * system.StartLifetime;
  params.StartColor = system.StartColor;
  system.Emit(params);
}

// --- Trails -----------------------------------------------------------------------------------

void VehicleVFX::UpdateTrail(Wheel& wheel, bool hasSlip) {
  sk::Ref<sk::TrailRenderer>& active = activeTrails_[&wheel];
  if (!hasSlip) {
    if (sk::TrailRenderer* trail = active.Get()) SetTrailAsFree(*trail);
    // The wheel lets go at once while the old trail is still waiting, so slip that resumes gets
    // another trail and no line joins the two marks.
    active = {};
    return;
  }
  sk::Vec3 point = wheel.GetTransform().Position();
  if (wheel.WheelView) point = wheel.WheelView->Position();
  // Lowers the point from the wheel's centre towards the tread: a radius of 0.35 and an offset of
  // 0.02 give 0.33 down.
  point += wheel.GetTransform().Up() * (OffsetHitHeightForTrail - wheel.Radius());
  if (sk::TrailRenderer* trail = active.Get()) {
    trail->GetTransform().SetPosition(point);
    return;
  }
  sk::TrailRenderer* trail = GetTrail(point);
  if (!trail) return;
  trail->GetTransform().SetParent(&wheel.GetTransform(), true);
  active = trail;
}

sk::TrailRenderer* VehicleVFX::GetTrail(const sk::Vec3& startPos) {
  sk::TrailRenderer* trail = nullptr;
  // Entries whose trail was destroyed meanwhile are dropped until a live one turns up.
  while (!FreeTrails.empty() && !trail) {
    trail = FreeTrails.front().Get();
    FreeTrails.pop_front();
  }
  if (!trail) {
    if (!TrailRef || !ParentForEffects) return nullptr;
    sk::GameObject* copy = sk::SceneLoader::Instantiate(TrailRef->GetGameObject(), &ParentForEffects->GetTransform());
    trail = copy ? copy->GetComponent<sk::TrailRenderer>() : nullptr;
    if (!trail) return nullptr;
    ++trailsMade_;
  }
  trail->GetTransform().SetPosition(startPos);
  trail->GetGameObject().SetActive(true);
  // Cleared after the move, so points from the trail's last use do not join up with the new start.
  trail->Clear();
  return trail;
}

void VehicleVFX::SetTrailAsFree(sk::TrailRenderer& trail) { StartRoutine(WaitVisibleTrail(&trail)); }

// Held by Ref because the trail may be destroyed during the wait; it is checked again afterwards.
sk::Routine VehicleVFX::WaitVisibleTrail(sk::Ref<sk::TrailRenderer> trail) {
  if (!trail) co_return;
  if (ParentForEffects) trail->GetTransform().SetParent(&ParentForEffects->GetTransform(), true);
  co_await sk::WaitForSeconds{trail->Time};
  if (!trail) co_return;
  trail->Clear();
  trail->GetGameObject().SetActive(false);
  FreeTrails.push_back(trail);
}

// Ends the trails under way, so that the next slip starts a new one instead of drawing on from the
// place before the reset.
void VehicleVFX::ResetAllTrails() {
  for (auto& [wheel, active] : activeTrails_) {
    if (sk::TrailRenderer* trail = active.Get()) SetTrailAsFree(*trail);
    active = {};
  }
}

// --- Impacts ----------------------------------------------------------------------------------

void VehicleVFX::PlayCollisionParticles(VehicleController&, const sk::Collision& collision) {
  if (!Vehicle || collision.Contacts.empty() || !Vehicle->VehicleIsVisible()) return;
  const float now = Now();
  if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
  // Begin and stay events share this time, so a lasting contact replays its effect at most once
  // per MinTimeBetweenCollisions.
  LastCollisionTime = now;

  const sk::Vec3 velocity = collision.RelativeVelocity;
  const float magnitude = glm::length(velocity);
  // The strength is the speed along the normal, whichever way that points: 10 m/s with a share of
  // 0.3 gives 3, so a glancing hit counts as a weak one.
  const float along =
      magnitude > 0.0f ? std::abs(glm::dot(velocity / magnitude, collision.Contacts.front().Normal)) : 0.0f;
  sk::ParticleSystem* particles = GetParticlesForCollision(OtherLayer(collision), magnitude * along);
  if (!particles) return;
  for (const sk::ContactPoint& contact : collision.Contacts) {
    particles->GetTransform().SetPosition(contact.Point);
    particles->Play(true);
  }
}

void VehicleVFX::CollisionStay(VehicleController& vehicle, const sk::Collision& collision) {
  if (Vehicle && Vehicle->CurrentSpeed() >= MinStaySpeed) PlayCollisionParticles(vehicle, collision);
}

sk::ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) const {
  // The first matching entry wins; if its particles are not set, the result is null and the
  // default is not tried.
  for (const CollissionParticles& entry : CollisionParticlesList)
    if (entry.Matches(layer, collisionMagnitude)) return entry.Particles.Get();
  return DefaultCollisionParticles.Get();
}
