#pragma once
// A box collider: Size metres along the object's x, y and z, centred at Center (local).
#include "engine/physics/Collider.h"

namespace sk {

class BoxCollider : public Collider {
 public:
  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& center);
  const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& size);

  static void Reflect(Reflector<BoxCollider>& r);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool forBody) override;
  Vec3 ShapeOrigin() const override { return center_; }
  float Volume(const Vec3& scale) const override;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

}  // namespace sk
