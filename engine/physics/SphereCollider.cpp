/*
 * Builds a Bullet sphere from a radius and the object's scale; the setters mark the shape dirty
 * when a value is set, and shape and volume share one scaling rule.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace sk {

SK_REGISTER_TYPE(SphereCollider);

namespace {
// Signs are dropped so that a mirrored scale counts by its size: (-3, 1, 2) gives 3.
float LargestAxis(const Vec3& scale) {
  return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}
}  // namespace

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
  r.Base<Collider>();
  r.Field("Center", &SphereCollider::center_, sk::Range(-1e5, 1e5));
  r.Field("Radius", &SphereCollider::radius_, sk::Range(0, 1e5));
}

void SphereCollider::SetCenter(const Vec3& center) {
  center_ = center;
  MarkShapeDirty();
}

void SphereCollider::SetRadius(float radius) {
  radius_ = std::fabs(radius);
  MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vec3& scale, bool) {
  // The floor keeps a zero radius or scale from giving a sphere without size.
  return std::make_unique<btSphereShape>(std::max(radius_ * LargestAxis(scale), 1e-4f));
}

float SphereCollider::Volume(const Vec3& scale) const {
  const float r = radius_ * LargestAxis(scale);
  return 4.0f / 3.0f * Mathf::Pi * r * r * r;
}

}  // namespace sk
