#pragma once
// A pick-up in the level: whatever enters its trigger sets off the coin effect at the point
// of the screen where the pick-up is seen, and the pick-up goes. (The level's pick-ups are
// objects of the 3D world, so their trigger is a 3D one.)
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class CollectableItem : public sk::Component {
 public:
  int _quantity = 1;  // coins to pop

  void OnTriggerEnter(sk::Collider& other) override;

  static void Reflect(sk::Reflector<CollectableItem>& r);

 private:
  bool collected_ = false;
};
