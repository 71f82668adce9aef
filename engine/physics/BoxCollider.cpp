/*
 * Builds a Bullet box from a size and the object's scale. The setters store a value and mark the
 * shape dirty; CreateShape and Volume then work from the stored size.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/physics/BulletMath.h"

namespace sk {

SK_REGISTER_TYPE(BoxCollider);

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
  r.Base<Collider>();
  r.Field("Center", &BoxCollider::center_, sk::Range(-1e5, 1e5));
  r.Field("Size", &BoxCollider::size_, sk::Range(0, 1e5));
}

void BoxCollider::SetCenter(const Vec3& center) {
  center_ = center;
  MarkShapeDirty();
}

void BoxCollider::SetSize(const Vec3& size) {
  size_ = glm::abs(size);
  MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vec3& scale, bool) {
  // A flat box still gets some thickness: size (2, 0, 1) at scale 1 gives half extents (1, 0.0001,
  // 0.5).
  const Vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, Vec3(1e-4f));
  auto shape = std::make_unique<btBoxShape>(bullet::ToBt(half));
  // Keep the margin inside thin boxes so their outside stays where it is drawn.
  shape->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
  return shape;
}

float BoxCollider::Volume(const Vec3& scale) const {
  const Vec3 s = glm::abs(size_ * scale);
  return s.x * s.y * s.z;
}

}  // namespace sk
