/*
 * Turns the first trigger entry into a coin effect at the pick-up's screen position, then destroys
 * the object.
 */
#include "game/CollectableItem.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/CollectingEffectController.h"

void CollectableItem::OnTriggerEnter(sk::Collider&) {
  // Two colliders of one car can enter in the same step; the pick-up pays once.
  if (collected_) return;
  collected_ = true;
  if (CollectingEffectController* effect = CollectingEffectController::_instance.Get()) {
    const sk::Vec3 position = GetGameObject().GetTransform().Position();
    sk::Camera* camera = sk::Camera::Main();
    // Without a main camera the effect starts at screen position (0, 0); without an effect
    // controller the pick-up is still destroyed, with no effect.
    const sk::Vec3 screen = camera ? camera->WorldToScreenPoint(position) : sk::Vec3(0.0f);
    effect->CollectItemAtPosition(_quantity, sk::Vec2(screen.x, screen.y));
  }
  sk::GameObject::Destroy(&GetGameObject());
}

void CollectableItem::Reflect(sk::Reflector<CollectableItem>& r) { r.Field("_quantity", &CollectableItem::_quantity); }

SK_REGISTER_TYPE(CollectableItem);
