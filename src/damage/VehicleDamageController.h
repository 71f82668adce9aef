#pragma once
// Turns a vehicle's collisions into damage. Every accepted collision (at most one per
// MinTimeBetweenCollisions, and only one stronger than 1 m/s) becomes one impact per contact
// point (at most MaxContactPoints), and each impact at once
//   - dents every deformable mesh near it: vertices within the radius R move along the impact,
//     weighted by DamageDistanceCurve(distance² / R²) and varied by Perlin noise,
//   - offers each damageable part near it a health loss, of which the largest per collision
//     is applied,
//   - pushes moveable parts (the wheels) in, and hands its strength to detachable parts,
//   - is published through OnDamageAction.
// After the impacts the dented meshes are written back once (normals and bounds recomputed,
// mesh colliders rebuilt from the dented shape) and the parts' damage applied.
//
// Strength, radius and displacement follow the impact's speed (or impulse) and its facing:
// k = clamp(n · d, 0, 1) × (d · c + 1) × 0.3, largest (0.6) for a blow along the surface normal
// aimed at the vehicle's centre; glancing blows and blows pointing away do little or nothing.
#include <array>
#include <vector>

#include "damage/DamageMeshData.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Event.h"
#include "engine/core/Types.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "vehicle/DamageData.h"
#include "vehicle/DamageableObjectData.h"

class DetachableObject;
class MoveableDO;

class VehicleDamageController : public sk::Component {
 public:
  // --- settings ------------------------------------------------------------------------------
  // Overall multiplier of damage and dents.
  float DamageFactor = 1.0f;
  // Cap of the impact vector's length; the impact length that gives the full radius.
  float MaxCollisionMagnitude = 50.0f;
  // Cap of the scaled impulse of continuing contacts.
  float MaxImpulseMagnitude = 35.0f;
  // Deformation radius at an impact of MaxCollisionMagnitude (m).
  float MaxDeformRadiusInMaxMag = 3.0f;
  // Multiplier of vertex and part displacement.
  float DeformMultiplier = 0.3f;
  int MaxContactPoints = 2;
  // Game time that must pass between two accepted collisions (s).
  float MinTimeBetweenCollisions = 0.1f;
  // Weight of an impact by normalised squared distance: 0 at the impact, 1 at the radius.
  sk::AnimationCurve DamageDistanceCurve;
  bool UseNoise = true;
  int NoiseSize = 10;
  bool CalculateNormals = true;
  std::vector<sk::Ref<sk::MeshFilter>> IgnoreDeformMeshes;
  std::vector<sk::Ref<sk::MeshCollider>> IgnoreDeformColliders;
  std::vector<sk::Ref<sk::GameObject>> IgnoreFindInChildsMeshesAndColliders;
  // Debug: log each accepted collision and keep the last contacts.
  bool EnableLogAndGizmo = false;

  // --- collected at the start step -----------------------------------------------------------
  sk::Ref<sk::Transform> TR;
  sk::Ref<sk::Rigidbody> RB;
  std::vector<DamageMeshData> DamageableMeshes;
  std::vector<sk::Ref<DetachableObject>> DetachableObjects;
  std::vector<DamageableObjectData> DamageableObjects;
  std::vector<sk::Ref<MoveableDO>> MoveObjects;
  float LastHitTime = 0.0f;
  // Centre of the deformable geometry, in the controller object's space.
  sk::Vec3 LocalCenterPoint{0.0f};

  // Raised once per applied impact, with the record as it was given.
  sk::Event<const DamageData&> OnDamageAction;

  // LocalCenterPoint in world space.
  sk::Vec3 CenterPoint() const;

  // One impact (also usable for impacts that do not come from the physics).
  void SetDamage(const DamageData& data);
  // Writes the dented meshes back and applies the accumulated part damage.
  void FinalizeDamage();
  // Copies the settings (not the ignore lists) of another controller.
  void CopySettings(const VehicleDamageController& other);
  // A collision report, begun (false) or continuing (true).
  void OnCollision(const sk::Collision& collision, bool fromStayCollistion);

  void Start() override;
  void OnCollisionEnter(const sk::Collision& collision) override;
  void OnCollisionStay(const sk::Collision& collision) override;

  // The last contacts kept with EnableLogAndGizmo (point, normal, force), oldest first.
  struct ContactRecord {
    sk::Vec3 Point{0.0f}, Normal{0.0f}, Force{0.0f};
  };
  std::vector<ContactRecord> LastContacts() const;

  static void Reflect(sk::Reflector<VehicleDamageController>& r);

 private:
  bool MeshIsIgnored(const sk::MeshFilter& filter) const;
  bool ColliderIsIgnored(const sk::MeshCollider& collider) const;
  bool UnderIgnoredObject(const sk::Transform& transform) const;
  void CollectMeshes();
  void DentMeshes(const sk::Vec3& point, const sk::Vec3& force, float radius, float scale);
  void RecordContact(const sk::Vec3& point, const sk::Vec3& normal, const sk::Vec3& force);

  static constexpr size_t ContactRing = 20;
  std::array<ContactRecord, ContactRing> contacts_{};
  size_t contactCount_ = 0;
  bool warnedNoCurve_ = false;
};
