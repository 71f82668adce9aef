#pragma once
// Object helpers of the game.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class OtherExtentions {
 public:
  // Activates or deactivates the object that carries the component.
  static void SetActive(sk::Component& component, bool value);
  // Sets the layer of the object, then of each child in child order, depth first.
  static void SetLayerRecursively(sk::GameObject& object, int layer);
};
