/*
 * Turns physics contacts into dents, part damage and loosened parts. Start gathers the deformable
 * meshes and the damageable, moveable and detachable parts once; OnCollision then filters each
 * contact event and passes its points to SetDamage. SetDamage moves working vertices and hands out
 * damage shares by distance, and FinalizeDamage afterwards writes the vertices to meshes and
 * colliders and applies the collected damage. SetDamage therefore needs a FinalizeDamage after it,
 * which OnCollision calls once per event, however many points were handled.
 */
#include "damage/VehicleDamageController.h"

#include <algorithm>
#include <cmath>

#include "core/ActionExtentions.h"
#include "core/TransformExtensions.h"
#include "damage/DetachableObject.h"
#include "engine/core/Log.h"
#include "engine/core/PerlinNoise.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Engine.h"
#include "vehicle/MoveableDO.h"

SK_REGISTER_TYPE(VehicleDamageController);

namespace {

// Shortens a vector to maxLength and keeps its direction: (3, 4, 0) with a limit of 2.5 becomes
// (1.5, 2, 0).
sk::Vec3 ClampLength(const sk::Vec3& v, float maxLength) {
  const float length = glm::length(v);
  return length > maxLength && length > 0.0f ? v * (maxLength / length) : v;
}

// A vector of almost no length gives zero instead of a division by zero. SetDamage relies on this:
// a zero force has a zero direction, its dot products are 0 and the impact is dropped.
sk::Vec3 SafeNormalize(const sk::Vec3& v) {
  const float length = glm::length(v);
  return length > 1e-12f ? v / length : sk::Vec3(0.0f);
}

float GameTime() { return sk::Engine::Clock().GameTime(); }

}  // namespace

void VehicleDamageController::Reflect(sk::Reflector<VehicleDamageController>& r) {
  r.Field("DamageFactor", &VehicleDamageController::DamageFactor);
  r.Field("MaxCollisionMagnitude", &VehicleDamageController::MaxCollisionMagnitude);
  r.Field("MaxImpulseMagnitude", &VehicleDamageController::MaxImpulseMagnitude);
  r.Field("MaxDeformRadiusInMaxMag", &VehicleDamageController::MaxDeformRadiusInMaxMag);
  r.Field("DeformMultiplier", &VehicleDamageController::DeformMultiplier);
  r.Field("MaxContactPoints", &VehicleDamageController::MaxContactPoints);
  r.Field("MinTimeBetweenCollisions", &VehicleDamageController::MinTimeBetweenCollisions);
  r.Field("DamageDistanceCurve", &VehicleDamageController::DamageDistanceCurve);
  r.Field("UseNoise", &VehicleDamageController::UseNoise);
  r.Field("NoiseSize", &VehicleDamageController::NoiseSize);
  r.Field("CalculateNormals", &VehicleDamageController::CalculateNormals);
  r.Field("IgnoreDeformMeshes", &VehicleDamageController::IgnoreDeformMeshes);
  r.Field("IgnoreDeformColliders", &VehicleDamageController::IgnoreDeformColliders);
  r.Field("IgnoreFindInChildsMeshesAndColliders", &VehicleDamageController::IgnoreFindInChildsMeshesAndColliders);
  r.Field("EnableLogAndGizmo", &VehicleDamageController::EnableLogAndGizmo);
}

// TR is empty until Start has run, hence the fallback to the component's own transform.
sk::Vec3 VehicleDamageController::CenterPoint() const {
  return TR ? TR->TransformPoint(LocalCenterPoint) : GetTransform().TransformPoint(LocalCenterPoint);
}

bool VehicleDamageController::UnderIgnoredObject(const sk::Transform& transform) const {
  for (const sk::Ref<sk::GameObject>& ignored : IgnoreFindInChildsMeshesAndColliders)
    if (ignored && TransformExtensions::CheckParent(&transform, &ignored->GetTransform())) return true;
  return false;
}

bool VehicleDamageController::MeshIsIgnored(const sk::MeshFilter& filter) const {
  for (const sk::Ref<sk::MeshFilter>& ignored : IgnoreDeformMeshes)
    if (ignored.Get() == &filter) return true;
  return UnderIgnoredObject(filter.GetTransform());
}

bool VehicleDamageController::ColliderIsIgnored(const sk::MeshCollider& collider) const {
  for (const sk::Ref<sk::MeshCollider>& ignored : IgnoreDeformColliders)
    if (ignored.Get() == &collider) return true;
  return false;
}

// Builds one entry per deformable shape in two passes: first drawn meshes together with the
// collider beside them, then the mesh colliders left over. Verts is the working copy that
// DentMeshes moves; Mesh is what FinalizeDamage updates from it.
void VehicleDamageController::CollectMeshes() {
  DamageableMeshes.clear();
  // Meshes drawn by the vehicle, each with the mesh collider beside it.
  for (sk::MeshFilter* filter : GetComponentsInChildren<sk::MeshFilter>()) {
    if (MeshIsIgnored(*filter) || !filter->SharedMesh()) continue;
    DamageMeshData entry;
    entry.Transform = &filter->GetTransform();
    // Has to come before SharedMeshHandle, so that the handle taken next is that of the car's own
    // copy.
    filter->Mesh();  // the filter's own copy, so denting this car leaves the others alone
    entry.Mesh = filter->SharedMeshHandle();
    entry.Verts = entry.Mesh->Vertices();
    auto* collider = filter->GetGameObject().GetComponent<sk::MeshCollider>();
    // An ignored collider keeps its shape while the mesh beside it still dents. Otherwise the
    // collider takes the drawn mesh's geometry, so both follow the same Verts from here on.
    if (collider && !ColliderIsIgnored(*collider)) {
      entry.MeshCollider = collider;
      collider->SetMesh(entry.Mesh->Vertices(), entry.Mesh->Triangles());
    }
    DamageableMeshes.push_back(std::move(entry));
  }
  // Mesh colliders with no mesh component of their own.
  for (sk::MeshCollider* collider : GetComponentsInChildren<sk::MeshCollider>()) {
    // IgnoreDeformMeshes is not consulted here: a collider beside a mesh listed there still gets
    // an entry of its own unless it is ignored too.
    if (ColliderIsIgnored(*collider) || collider->Vertices().empty() || UnderIgnoredObject(collider->GetTransform()))
      continue;
    // A collider already paired in the first pass must not get a second entry, or two sets of
    // vertices would overwrite each other in it.
    const bool taken = std::any_of(DamageableMeshes.begin(), DamageableMeshes.end(),
                                   [collider](const DamageMeshData& d) { return d.MeshCollider.Get() == collider; });
    if (taken) continue;
    DamageMeshData entry;
    entry.Transform = &collider->GetTransform();
    entry.MeshCollider = collider;
    entry.Mesh = std::make_shared<sk::Mesh>();
    entry.Mesh->SetVertices(collider->Vertices());
    entry.Mesh->SetTriangles(collider->Indices());
    entry.Verts = collider->Vertices();
    DamageableMeshes.push_back(std::move(entry));
  }
}

void VehicleDamageController::Start() {
  TR = &GetTransform();
  RB = GetComponent<sk::Rigidbody>();
  CollectMeshes();

  DetachableObjects.clear();
  for (DetachableObject* part : GetComponentsInChildren<DetachableObject>()) DetachableObjects.emplace_back(part);
  MoveObjects.clear();
  for (MoveableDO* part : GetComponentsInChildren<MoveableDO>(true)) MoveObjects.emplace_back(part);
  DamageableObjects.clear();
  for (DamageableObject* part : GetComponentsInChildren<DamageableObject>()) DamageableObjects.emplace_back(part);

  // The centre of the deformable geometry; the object's own origin when there is none.
  sk::Vec3 sum(0.0f);
  size_t count = 0;
  for (const DamageMeshData& entry : DamageableMeshes) {
    const sk::Vec3 offset = entry.Transform ? entry.Transform->LocalPosition() : sk::Vec3(0.0f);
    // An average over vertices, so finely modelled areas pull the centre towards them. It is
    // computed once; later dents do not shift it.
    for (const sk::Vec3& v : entry.Verts) sum += v + offset;
    count += entry.Verts.size();
  }
  LocalCenterPoint = count > 0 ? sum / static_cast<float>(count) : sk::Vec3(0.0f);
  LastHitTime = 0.0f;
  if (DamageDistanceCurve.Keys().empty())
    sk::Log::Error("[{0}] VehicleDamageController without DamageDistanceCurve: impacts do no damage",
                   GetGameObject().Name);
}

void VehicleDamageController::OnCollisionEnter(const sk::Collision& collision) { OnCollision(collision, false); }

void VehicleDamageController::OnCollisionStay(const sk::Collision& collision) { OnCollision(collision, true); }

void VehicleDamageController::OnCollision(const sk::Collision& collision, bool fromStayCollistion) {
  const float now = GameTime();
  // The pause is counted from the last event that got as far as FinalizeDamage. Weaker contacts
  // return earlier and do not restart it.
  if (now - LastHitTime < MinTimeBetweenCollisions) return;
  const int n = std::min(collision.ContactCount(), MaxContactPoints);
  // The impulse is scaled by 0.001 to be compared with the speed: 8000 becomes 8, if
  // MaxImpulseMagnitude allows it.
  const float impulse = std::clamp(glm::length(collision.Impulse) * 0.001f, 0.0f, MaxImpulseMagnitude);
  const float speed = glm::length(collision.RelativeVelocity);

  // Light movable bodies do less damage. At 40 kg against a 1000 kg car the ratio is 0.04 and the
  // factor 0.2; above a ratio of 0.1 the factor stays 1, as it does for kinematic bodies and for
  // colliders without a body.
  float massFactor = 1.0f;
  if (const sk::Rigidbody* other = collision.OtherRigidbody.Get(); other && !other->IsKinematic() && RB) {
    const float r = std::clamp(other->Mass() / RB->Mass(), 0.0f, 1.0f);
    if (r <= 0.1f) massFactor = std::sqrt(r);
  }

  // The impulse counts only for lasting contacts, where a car can be pressed hard at little speed.
  // With a DamageFactor of 1, a strength of 0.8 is ignored.
  const float strength = std::max(speed, fromStayCollistion ? impulse : 0.0f) * DamageFactor;
  if (strength <= 1.0f) return;

  sk::Vec3 force(0.0f), normal(0.0f);
  if (fromStayCollistion && impulse > speed) {
    force = ClampLength(collision.Impulse * 0.001f, MaxImpulseMagnitude);
    normal = SafeNormalize(collision.Impulse);
  }
  for (int i = 0; i < n; ++i) {
    const sk::ContactPoint& contact = collision.GetContact(i);
    sk::Vec3 useForce = force, useNormal = normal;
    if (!fromStayCollistion) {
      useForce = collision.RelativeVelocity;
      useNormal = contact.Normal;
    } else {
      if (speed > impulse) {
        force = collision.RelativeVelocity;
        normal = contact.Normal;
        useForce = force;
        useNormal = normal;
      }
      // A lasting contact's force may point out of the car, so it is turned towards the centre.
      // The normal turns with it, which keeps the sign of their dot product in SetDamage; turning
      // only one would make that product negative and cancel the damage.
      if (glm::dot(useForce, contact.Point - CenterPoint()) > 0.0f) {
        useForce = -useForce;
        useNormal = -useNormal;
      }
    }
    SetDamage(DamageData{contact.Point, useForce, useNormal, massFactor});
    if (EnableLogAndGizmo) RecordContact(contact.Point, useNormal, useForce);
  }
  if (EnableLogAndGizmo) {
    if (fromStayCollistion && impulse >= speed)
      sk::Log::Info("impuls {0}", impulse);
    else
      sk::Log::Info("relativeVelocity {0}", speed);
  }
  FinalizeDamage();
  LastHitTime = now;
}

void VehicleDamageController::SetDamage(const DamageData& data) {
  if (DamageDistanceCurve.Keys().empty()) return;
  const sk::Vec3 P = data.DamagePoint;
  const sk::Vec3 F = ClampLength(data.DamageForce, MaxCollisionMagnitude);
  const float m = glm::length(F);
  const sk::Vec3 d = SafeNormalize(F);
  const float a = std::clamp(glm::dot(data.SurfaceNormal, d), 0.0f, 1.0f);
  const sk::Vec3 c = SafeNormalize(CenterPoint() - P);
  const float k = a * (glm::dot(d, c) + 1.0f) * 0.3f;
  if (!(k > 0.02f)) return;

  const float D = m * DamageFactor * data.MassFactor;
  // The radius grows with the damage. With a maximum radius of 0.5, a maximum magnitude of 20 and
  // both factors 1, a force of 10 gives D = 10 and R = 0.25.
  const float R = MaxDeformRadiusInMaxMag * D / MaxCollisionMagnitude;
  const float s = DamageFactor * k * 0.01f;
  if (!(R > 0.0f)) return;
  const float R2 = R * R;

  DentMeshes(P, F, R, s);

  // Inside this loop data means the part's entry and hides the parameter of the same name. Shares
  // are only handed over here; ApplyDamage follows in FinalizeDamage.
  for (DamageableObjectData& data : DamageableObjects) {
    DamageableObject* part = data.DamageableObject.Get();
    if (!part || part->IsDead()) continue;
    const sk::Vec3 centre = part->GetTransform().TransformPoint(part->LocalCenterPoint());
    const sk::Vec3 delta = centre - P;
    const float dist2 = glm::dot(delta, delta);
    // The curve is read at the squared distance ratio, so a part at half the radius is looked up
    // at 0.25, not 0.5.
    if (dist2 < R2) data.TrySetMaxDamage(D * DamageDistanceCurve.Evaluate(dist2 / R2) * k);
  }
  for (const sk::Ref<MoveableDO>& ref : MoveObjects) {
    MoveableDO* part = ref.Get();
    if (!part || part->IsDead()) continue;
    const sk::Vec3 centre = part->GetTransform().TransformPoint(part->LocalCenterPoint());
    const sk::Vec3 delta = centre - P;
    const float dist2 = glm::dot(delta, delta);
    if (dist2 >= R2) continue;
    const float w = DamageDistanceCurve.Evaluate(dist2 / R2);
    const sk::Vec3 local = part->GetTransform().InverseTransformDirection(F);
    // Unlike the damage shares above, the shift is made at once, for each contact point. The mass
    // factor affects it only through the radius.
    part->MoveObject(local * s * w * DeformMultiplier);
  }
  for (const sk::Ref<DetachableObject>& ref : DetachableObjects) {
    DetachableObject* part = ref.Get();
    if (!part) continue;
    const sk::Vec3 local = part->GetTransform().InverseTransformPoint(P);
    // Every check point within the radius reports its own share, so one contact can call
    // SetDamageForce several times on the same part.
    for (const sk::Vec3& q : part->DamageCheckPoints) {
      const sk::Vec3 delta = q - local;
      const float dist2 = glm::dot(delta, delta);
      if (dist2 < R2) part->SetDamageForce(D * k * DamageDistanceCurve.Evaluate(dist2 / R2));
    }
  }
  // Listeners get the impact with its unclamped force, and OnCollision has not yet called
  // FinalizeDamage at this point. Impacts dropped by the checks above are not announced.
  ActionExtentions::SafeInvoke(OnDamageAction, data);
}

void VehicleDamageController::DentMeshes(const sk::Vec3& P, const sk::Vec3& F, float R, float s) {
  const float R2 = R * R;
  const float noiseSize = static_cast<float>(NoiseSize);
  for (DamageMeshData& entry : DamageableMeshes) {
    if (!entry.Transform || !entry.Mesh) continue;
    const sk::Transform& t = *entry.Transform;
    const sk::Vec3 local = t.InverseTransformPoint(P);
    const sk::Bounds impact(local, sk::Vec3(R));
    // Skips the vertex loop for meshes out of reach. These bounds date from the last
    // FinalizeDamage, not from earlier points of the same event.
    if (!entry.Mesh->GetBounds().Intersects(impact)) continue;
    // For a force of 10, a DamageFactor and DeformMultiplier of 1 and k = 0.6, s is 0.006 and the
    // full push 0.06.
    const sk::Vec3 push = t.InverseTransformDirection(F) * (s * DeformMultiplier);
    bool moved = false;
    for (sk::Vec3& v : entry.Verts) {
      const sk::Vec3 delta = v - local;
      const float dist2 = glm::dot(delta, delta);
      if (dist2 >= R2) continue;
      const float w = DamageDistanceCurve.Evaluate(dist2 / R2);
      const float noise = UseNoise ? sk::PerlinNoise::Sample(v.x * noiseSize, v.y * noiseSize) + 0.5f : 1.0f;
      // Weight and noise depend only on the vertex position, so duplicate vertices at a seam move
      // together and the seam stays closed. The shift adds to earlier dents.
      v += push * (w * noise);
      moved = true;
    }
    if (moved) entry.Damaged = true;
  }
}

void VehicleDamageController::FinalizeDamage() {
  for (DamageMeshData& entry : DamageableMeshes) {
    if (!entry.Damaged) continue;
    if (entry.Mesh) {
      // Bounds are refreshed after the vertices are written, because DentMeshes tests against them
      // at the next impact. The collider is rebuilt last, from the updated mesh.
      entry.Mesh->EditVertices() = entry.Verts;
      if (CalculateNormals) entry.Mesh->RecalculateNormals();
      entry.Mesh->RecalculateBounds();
    }
    if (sk::MeshCollider* collider = entry.MeshCollider.Get(); collider && entry.Mesh)
      collider->SetMesh(entry.Mesh->Vertices(), entry.Mesh->Triangles());
    entry.Damaged = false;
  }
  for (DamageableObjectData& data : DamageableObjects) data.ApplyDamage();
}

// Copies tuning values only. The ignore lists, which refer to particular scene objects, and
// EnableLogAndGizmo keep their own values, and nothing is collected again.
void VehicleDamageController::CopySettings(const VehicleDamageController& other) {
  DamageFactor = other.DamageFactor;
  MaxCollisionMagnitude = other.MaxCollisionMagnitude;
  MaxImpulseMagnitude = other.MaxImpulseMagnitude;
  MaxDeformRadiusInMaxMag = other.MaxDeformRadiusInMaxMag;
  DeformMultiplier = other.DeformMultiplier;
  MaxContactPoints = other.MaxContactPoints;
  MinTimeBetweenCollisions = other.MinTimeBetweenCollisions;
  DamageDistanceCurve = other.DamageDistanceCurve;
  UseNoise = other.UseNoise;
  NoiseSize = other.NoiseSize;
  CalculateNormals = other.CalculateNormals;
}

void VehicleDamageController::RecordContact(const sk::Vec3& point, const sk::Vec3& normal, const sk::Vec3& force) {
  contacts_[contactCount_ % ContactRing] = {point, normal, force};
  ++contactCount_;
}

// Returns the kept contacts oldest first. If ContactRing were 4 and 6 contacts had been recorded,
// i would run from 2 to 5 and read slots 2, 3, 0 and 1.
std::vector<VehicleDamageController::ContactRecord> VehicleDamageController::LastContacts() const {
  std::vector<ContactRecord> out;
  const size_t kept = std::min(contactCount_, ContactRing);
  for (size_t i = contactCount_ - kept; i < contactCount_; ++i) out.push_back(contacts_[i % ContactRing]);
  return out;
}
