#pragma once
// Surface properties of a collider: how much it grips and how much it bounces. A body whose
// colliders carry different materials uses the material of its first collider.
#include "engine/scene/Reflect.h"

namespace sk {

struct PhysicsMaterial {
  float Friction = 0.6f;    // Coulomb coefficient; a pair uses the mean of both sides
  float Bounciness = 0.0f;  // restitution 0 (dead) .. 1 (keeps all its speed); a pair uses the larger

  static void Reflect(Reflector<PhysicsMaterial>& r) {
    r.Field("Friction", &PhysicsMaterial::Friction, sk::Range(0, 100));
    r.Field("Bounciness", &PhysicsMaterial::Bounciness, sk::Range(0, 1));
  }
  friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

}  // namespace sk
