#include "vehicle/DamageableObject.h"

#include <algorithm>

#include "core/ActionExtentions.h"
#include "engine/render/MeshFilter.h"

SK_REGISTER_TYPE(DamageableObject);

void DamageableObject::Awake() { InitDamageObject(); }

void DamageableObject::InitDamageObject() {
  if (isInited_) return;
  initHealth_ = Health;
  healthPercent_ = 1.0f;
  isInited_ = true;
}

void DamageableObject::SetDamage(float damage) {
  // A part on an object that was never active has not been initialised yet.
  if (!isInited_) InitDamageObject();
  damage = GetClampedDamage(damage);
  if (IsDead()) return;
  Health -= damage;
  SetHealthPercent();
  ActionExtentions::SafeInvoke(OnChangeHealthAction, -damage);
  if (IsDead()) {
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
  }
}

void DamageableObject::Kill() {
  if (!isInited_) InitDamageObject();
  if (IsDead()) return;
  ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
  healthPercent_ = 0.0f;
  Health = 0.0f;
  ActionExtentions::SafeInvoke(OnDeathAction);
  DoDeath();
}

void DamageableObject::Death() {
  ActionExtentions::SafeInvoke(OnDeathAction);
  DoDeath();
}

float DamageableObject::GetClampedDamage(float damage) const {
  // In this order a negative MaxDamage means no damage at all, never a gain of health.
  return std::max(0.0f, std::min(damage, MaxDamage));
}

void DamageableObject::SetHealthPercent() {
  // A part that started without health has nothing to be a fraction of.
  healthPercent_ = initHealth_ > 0.0f ? std::clamp(Health / initHealth_, 0.0f, 1.0f) : 0.0f;
}

std::shared_ptr<const sk::Mesh> DamageableObject::FindMesh() const {
  const auto* filter = GetComponent<sk::MeshFilter>();
  return filter ? filter->SharedMeshHandle() : nullptr;
}

std::shared_ptr<const sk::Mesh> DamageableObject::MeshFilter() {
  if (!_MeshFilter) _MeshFilter = FindMesh();
  return _MeshFilter;
}

sk::Vec3 DamageableObject::LocalCenterPoint() {
  if (_LocalCenterPoint) return *_LocalCenterPoint;
  std::shared_ptr<const sk::Mesh> mesh = MeshFilter();
  if (!mesh || mesh->VertexCount() == 0) return sk::Vec3(0.0f);
  sk::Vec3 sum(0.0f);
  for (const sk::Vec3& vertex : mesh->Vertices()) sum += vertex;
  _LocalCenterPoint = sum / static_cast<float>(mesh->VertexCount());
  return *_LocalCenterPoint;
}
