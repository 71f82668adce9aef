#pragma once
// A capsule collider: a cylinder with half-spheres on its ends, Height metres long overall
// (ends included) along the local axis Direction, of Radius metres, around Center.
#include "engine/physics/Collider.h"

namespace sk {

enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

template <>
struct EnumNames<CapsuleDirection> {
  static constexpr bool Defined = true;
  static constexpr std::pair<const char*, CapsuleDirection> Names[] = {
      {"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}};
};

class CapsuleCollider : public Collider {
 public:
  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& center);
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  // Overall length; a height below 2 × Radius makes a sphere.
  float Height() const { return height_; }
  void SetHeight(float height);
  CapsuleDirection Direction() const { return direction_; }
  void SetDirection(CapsuleDirection direction);

  static void Reflect(Reflector<CapsuleCollider>& r);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool forBody) override;
  Vec3 ShapeOrigin() const override { return center_; }
  float Volume(const Vec3& scale) const override;

 private:
  // Radius and cylinder half-length once scaled.
  void Scaled(const Vec3& scale, float& radius, float& halfCylinder) const;
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace sk
