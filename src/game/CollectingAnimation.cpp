/*
 * Runs one coin from pop to payment as a routine stepped by the physics clock. Initialize has to
 * come before StartAnimation, since it sets the parent, place, scale and modes that Animate works
 * with. Animate moves the coin by small pushes, then blends it from where the pop ended to
 * DestinationPosition, and last pays the counter. Position and SetPosition hide whether the coin
 * has a RectTransform. _animationRunning stays true from StartAnimation until the payment, and the
 * controller reads it to choose coins for reuse.
 */
#include "game/CollectingAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/CollectingEffectController.h"
#include "game/ItemDisplayer.h"

void CollectingAnimation::Initialize(sk::Transform* destination, sk::Transform* parent, sk::Vec3 localPosition,
                                     sk::Vec3 localScale, PLAY_SOUND_MODE playSoundMode, EXPANSION_MODE expansionMode,
                                     CollectingEffectController* collectingEffectController) {
  _itemDisplayerTransform = destination;
  _itemDisplayer = destination ? destination->GetGameObject().GetComponent<ItemDisplayer>() : nullptr;
  sk::Transform& own = GetGameObject().GetTransform();
  // Parented first, because the position and scale set below are local to the new parent.
  own.SetParent(parent, false);
  if (auto* rect = GetGameObject().GetComponent<sk::RectTransform>())
    rect->SetAnchoredPosition3D(localPosition);
  else
    own.SetLocalPosition(localPosition);
  // A reused coin still has the shrunken scale of its last flight.
  own.SetLocalScale(localScale);
  _playSoundMode = playSoundMode;
  _expansionMode = expansionMode;
  _collectinEffectController = collectingEffectController;
}

void CollectingAnimation::StartAnimation() {
  _animationRunning = true;
  if (_image) _image->SetEnabled(true);
  StartRoutine(Animate());
}

sk::Routine CollectingAnimation::Animate() {
  // The pop: a push away from the pop point that dies out.
  float t = 0.0f, speed = 1.0f;
  if (_playSoundMode == PLAY_SOUND_MODE::AT_BEGINNING) PlaySound();
  sk::Random& random = sk::Random::Global();
  const float r1 = random.Value();
  // For a random value from 0 to 1 and the default factor 3, the sideways push lies between -1.5
  // and 1.5 units a step.
  sk::Vec2 direction((r1 - 0.5f) * _moveHorizontalFactor, _moveUpFactor);
  if (_expansionMode == EXPANSION_MODE::EXPLOSION) direction.y = (random.Value() - 0.5f) * _moveUpFactor;
  const float expansion = _expansionDuration > 0.0f ? _expansionDuration : 1e-6f;
  // A duration of zero or less skips the pop. With the defaults t gains 2 per second, so the pop
  // lasts about 0.5 s.
  while (t < _expansionDuration) {
    t += sk::Engine::Clock().FixedDeltaTime() * _animationSpeed;
    // EXPLOSION slows both axes; UPWARD slows the rise alone and keeps the sideways drift
    // constant.
    if (_expansionMode == EXPANSION_MODE::EXPLOSION)
      SetPosition(Position() + direction * speed);
    else
      SetPosition(Position() + sk::Vec2(direction.x, direction.y * speed));
    // Falls to exp(-4), about 0.02, by the end of the pop, whatever its duration.
    speed = std::exp(-4.0f * t / expansion);
    co_await sk::WaitForFixedUpdate{};
  }
  // The flight to the counter, shrinking on the way.
  t = 0.0f;
  const sk::Vec2 start = Position();
  sk::Transform& own = GetGameObject().GetTransform();
  const sk::Vec3 endScale = own.LocalScale() / (_scaleDiminutionFactor != 0.0f ? _scaleDiminutionFactor : 1.0f);
  while (t < 1.0f) {
    t += sk::Engine::Clock().FixedDeltaTime() * _animationSpeed;
    // The last step can pass 1; clamped, it lands exactly on the counter and on endScale.
    const float k = std::min(t, 1.0f);
    SetPosition(start + (DestinationPosition() - start) * k);
    // Blends from the current scale, so the coin shrinks faster than it travels: for k = 0.25,
    // 0.5, 0.75, 1 a scale of 1 bound for 0.5 goes 0.875, 0.6875, 0.547, 0.5.
    own.SetLocalScale(own.LocalScale() + (endScale - own.LocalScale()) * k);
    co_await sk::WaitForFixedUpdate{};
  }
  // Arrival.
  if (_playSoundMode == PLAY_SOUND_MODE::AT_THE_END) PlaySound();
  if (_itemDisplayer) _itemDisplayer->AddItem(CoinValue);
  // Cleared after the payment with no wait between, so CoinFor cannot hand out a coin that has yet
  // to pay.
  _animationRunning = false;
  if (_image) _image->SetEnabled(false);
}

sk::Vec2 CollectingAnimation::Position() const {
  if (auto* rect = GetGameObject().GetComponent<sk::RectTransform>()) return rect->LocalPosition();
  const sk::Vec3 local = GetGameObject().GetTransform().LocalPosition();
  return sk::Vec2(local.x, local.y);
}

void CollectingAnimation::SetPosition(sk::Vec2 position) {
  if (auto* rect = GetGameObject().GetComponent<sk::RectTransform>()) {
    rect->SetLocalPosition(position);
    return;
  }
  sk::Transform& own = GetGameObject().GetTransform();
  own.SetLocalPosition(sk::Vec3(position, own.LocalPosition().z));
}

sk::Vec2 CollectingAnimation::DestinationPosition() const {
  // With no counter the target is the coin's own place, so it shrinks on the spot.
  if (!_itemDisplayerTransform) return Position();
  const sk::GameObject& destination = _itemDisplayerTransform->GetGameObject();
  sk::Transform* parent = GetGameObject().GetTransform().Parent();
  // Through the screen: the counter's pivot, seen in this coin's parent's units.
  const sk::UIPlacement target = sk::RectTransform::PlacementOf(destination);
  if (parent && target.Valid) {
    const sk::UIPlacement parentPlacement = sk::RectTransform::PlacementOf(parent->GetGameObject());
    if (parentPlacement.Valid)
      if (auto local = parentPlacement.ToLocal(target.Origin)) return *local;
  }
  // Reached without a parent, with an invalid placement or when ToLocal gives nothing: the world
  // position is converted instead.
  const sk::Vec3 world = _itemDisplayerTransform->Position();
  const sk::Vec3 local = parent ? parent->InverseTransformPoint(world) : world;
  return sk::Vec2(local.x, local.y);
}

void CollectingAnimation::PlaySound() const {
  if (_collectinEffectController) _collectinEffectController->PlayCollectingSound();
}

void CollectingAnimation::Reflect(sk::Reflector<CollectingAnimation>& r) {
  r.Field("_moveUpFactor", &CollectingAnimation::_moveUpFactor);
  r.Field("_moveHorizontalFactor", &CollectingAnimation::_moveHorizontalFactor);
  r.Field("_scaleDiminutionFactor", &CollectingAnimation::_scaleDiminutionFactor);
  r.Field("_expansionDuration", &CollectingAnimation::_expansionDuration);
  r.Field("_animationSpeed", &CollectingAnimation::_animationSpeed);
  r.Field("_image", &CollectingAnimation::_image);
}

SK_REGISTER_TYPE(CollectingAnimation);
