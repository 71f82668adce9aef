#pragma once
// The health model of a vehicle part that collisions wear down (wheels, engine, glass,
// lights). Health only falls: a hit takes at most MaxDamage, listeners hear of every change
// and of the death, and subclasses put their visible death in DoDeath.
#include <memory>
#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Mathf.h"
#include "engine/core/Types.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class DamageableObject : public sk::Component {
 public:
  // Current health; the authored value is also the starting health (the 100 % mark).
  float Health = 100.0f;
  // The largest damage one SetDamage can take.
  float MaxDamage = sk::Mathf::Infinity;

  // Raised with the signed change of health (negative for damage).
  sk::Event<float> OnChangeHealthAction;
  // Raised when the part dies.
  sk::Event<> OnDeathAction;

  // Creation: initialises the health marks.
  void Awake() override;
  // Records the starting health once; later calls change nothing. Subclasses extend it and
  // may call it before Awake themselves.
  virtual void InitDamageObject();
  // Takes GetClampedDamage(damage) off the health of a living part, raises the change event
  // with the negated damage, and when that was lethal the death event and DoDeath.
  virtual void SetDamage(float damage);
  // The visible death of the part; nothing in the base.
  virtual void DoDeath() {}

  // Takes all remaining health of a living part at once: change event with −Health, health 0,
  // death event, DoDeath. Nothing for a dead part.
  void Kill();
  // Death event and DoDeath, whatever the health, every time it is called.
  void Death();
  // damage clamped to 0 … MaxDamage (0 for a negative or not-a-number damage).
  float GetClampedDamage(float damage) const;

  bool IsDead() const { return Health <= 0.0f; }
  bool IsInited() const { return isInited_; }
  // Health at initialisation.
  float InitHealth() const { return initHealth_; }
  // Health as a fraction of InitHealth, within 0 … 1.
  float HealthPercent() const { return healthPercent_; }

  // The mesh of the part's mesh component, looked up once it exists and then kept; null when
  // the part has none.
  std::shared_ptr<const sk::Mesh> MeshFilter();
  // The mean of the mesh's vertices in the part's local coordinates, worked out on first use
  // and kept; (0, 0, 0) while the part has no mesh (or an empty one).
  sk::Vec3 LocalCenterPoint();

  static void Reflect(sk::Reflector<DamageableObject>& r) {
    r.Field("Health", &DamageableObject::Health);
    r.Field("MaxDamage", &DamageableObject::MaxDamage);
  }

 protected:
  // Where the part's mesh comes from: the mesh component on the part's own object (null
  // without one).
  virtual std::shared_ptr<const sk::Mesh> FindMesh() const;

 private:
  void SetHealthPercent();

  bool isInited_ = false;
  float initHealth_ = 0.0f;
  float healthPercent_ = 0.0f;
  std::shared_ptr<const sk::Mesh> _MeshFilter;
  std::optional<sk::Vec3> _LocalCenterPoint;
};
