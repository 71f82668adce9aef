/*
 * Builds a Bullet capsule along one of the three local axes. Scaled turns the stored radius,
 * overall height and direction into world sizes, and both CreateShape and Volume go through it, so
 * shape and mass share agree.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace sk {

SK_REGISTER_TYPE(CapsuleCollider);

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
  r.Base<Collider>();
  r.Field("Center", &CapsuleCollider::center_, sk::Range(-1e5, 1e5));
  r.Field("Radius", &CapsuleCollider::radius_, sk::Range(0, 1e5));
  r.Field("Height", &CapsuleCollider::height_, sk::Range(0, 1e5));
  r.Field("Direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetCenter(const Vec3& center) {
  center_ = center;
  MarkShapeDirty();
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = std::fabs(radius);
  MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = std::fabs(height);
  MarkShapeDirty();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  direction_ = direction;
  MarkShapeDirty();
}

// The radius grows with the larger of the two scales across the axis. Radius 0.5 and height 2
// along Y at scale (1, 2, 3) give radius 1.5 and half cylinder 2 - 1.5 = 0.5.
void CapsuleCollider::Scaled(const Vec3& scale, float& radius, float& halfCylinder) const {
  const Vec3 s = glm::abs(scale);
  const int axis = static_cast<int>(direction_);
  const float along = s[axis];
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  radius = std::max(radius_ * across, 1e-4f);
  halfCylinder = std::max(height_ * along * 0.5f - radius, 0.0f);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vec3& scale, bool) {
  float radius, half;
  Scaled(scale, radius, half);
  switch (direction_) {
    case CapsuleDirection::X:
      return std::make_unique<btCapsuleShapeX>(radius, half * 2.0f);
    case CapsuleDirection::Z:
      return std::make_unique<btCapsuleShapeZ>(radius, half * 2.0f);
    case CapsuleDirection::Y:
      break;
  }
  // Bullet takes the length of the cylinder alone, without the caps, so a half length of 0 leaves
  // a sphere.
  return std::make_unique<btCapsuleShape>(radius, half * 2.0f);
}

float CapsuleCollider::Volume(const Vec3& scale) const {
  float radius, half;
  Scaled(scale, radius, half);
  return Mathf::Pi * radius * radius * (2.0f * half + 4.0f / 3.0f * radius);
}

}  // namespace sk
