#pragma once
// The visual effects of any vehicle: per-wheel dust and smoke chosen by the ground surface
// and whether the wheel slips, skid trails drawn while a grounded wheel slips, and impact
// particles at the contacts, chosen by what was hit and how hard. It sits inside the vehicle's
// hierarchy, finds the vehicle among its parents and only reads its state and listens to it.
//
// Ground particles are emitted one at a time (one per wheel and frame) with parameters of
// their own: amount from a random factor shared by the frame, the tyre's temperature on
// surfaces that depend on it and the speed on surfaces that depend on that. Each surface's
// particle systems are made once per vehicle, from the surface's templates, under the
// vehicle's effects holder.
//
// Skid trails come from a pool:
//   free (in FreeTrails, inactive) -> on a wheel (following it, drawing)
//     -> released (left on the ground under the effects holder, fading for the trail's Time)
//     -> free again.
// A trail is made (a copy of TrailRef) only when the pool is empty, so the pool holds as
// many trails as were ever drawn and fading at once.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/data/TemplateRef.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Routine.h"
#include "fx/CollissionParticles.h"

class VehicleController;
class Wheel;

class VehicleVFX : public sk::Component {
 public:
  // Height above the wheel's lowest point at which a trail is drawn (m).
  static constexpr float OffsetHitHeightForTrail = 0.05f;

  // --- authored ------------------------------------------------------------------------------
  // Seconds of game time between two impact effects.
  float MinTimeBetweenCollisions = 0.1f;
  sk::Ref<sk::ParticleSystem> DefaultCollisionParticles;
  // Impact effects by layer and strength; the first match wins.
  std::vector<CollissionParticles> CollisionParticlesList;
  // The template of a skid trail (hidden at the start).
  sk::Ref<sk::TrailRenderer> TrailRef;

  // --- run-time ------------------------------------------------------------------------------
  sk::Ref<VehicleController> Vehicle;
  std::deque<sk::Ref<sk::TrailRenderer>> FreeTrails;
  // Holds the trails that are not on a wheel, and the surfaces' particle systems; at the scene
  // root, named "Effects for <vehicle>".
  sk::Ref<sk::GameObject> ParentForEffects;
  // Game time of the last impact effect (−inf: none yet).
  float LastCollisionTime = -1e30f;

  // Every wheel's current trail (missing while it draws none).
  const std::map<const Wheel*, sk::Ref<sk::TrailRenderer>>& ActiveTrails() const { return activeTrails_; }
  // Trails made so far (the pool's size, whether in use or free).
  int TrailsMade() const { return trailsMade_; }

  // --- operations ----------------------------------------------------------------------------
  // Starts, moves or releases the wheel's trail.
  void UpdateTrail(Wheel& wheel, bool hasSlip);
  // A trail from the pool, or a new copy of TrailRef, at startPos, active and cleared.
  sk::TrailRenderer* GetTrail(const sk::Vec3& startPos);
  // The release: left on the ground, then back in the pool after its display time.
  sk::Routine WaitVisibleTrail(sk::Ref<sk::TrailRenderer> trail);
  void SetTrailAsFree(sk::TrailRenderer& trail);
  // Subscribed to the vehicle's reset: every drawing trail is released.
  void ResetAllTrails();
  // Subscribed to the collision events (begins / continues).
  void PlayCollisionParticles(VehicleController& vehicle, const sk::Collision& collision);
  void CollisionStay(VehicleController& vehicle, const sk::Collision& collision);
  sk::ParticleSystem* GetParticlesForCollision(int layer, float collisionMagnitude) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(sk::Reflector<VehicleVFX>& r);

 protected:
  // The wheel effects of this frame (cars run them between their own steps).
  void UpdateWheels();
  // Whether creation found the vehicle.
  bool Found() const { return found_; }

 private:
  // The surface's particle system for this vehicle, made on first use; null without a template.
  sk::ParticleSystem* GroundParticles(const sk::TemplateRef<>& particles);
  void EmitGroundParticle(Wheel& wheel, sk::ParticleSystem& system, float k);

  bool found_ = false;
  std::map<const Wheel*, sk::Ref<sk::TrailRenderer>> activeTrails_;
  std::map<std::string, sk::Ref<sk::ParticleSystem>> groundParticles_;
  int trailsMade_ = 0;
  sk::EventToken resetToken_ = 0;
  sk::EventToken collisionToken_ = 0;
  sk::EventToken stayToken_ = 0;
};
