#pragma once
// A sphere collider of Radius metres around Center (local). A non-uniform scale uses its
// largest axis.
#include "engine/physics/Collider.h"

namespace sk {

class SphereCollider : public Collider {
 public:
  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& center);
  float Radius() const { return radius_; }
  void SetRadius(float radius);

  static void Reflect(Reflector<SphereCollider>& r);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool forBody) override;
  Vec3 ShapeOrigin() const override { return center_; }
  float Volume(const Vec3& scale) const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace sk
