/*
 * Switches a component's whole object on or off, and moves an object tree to one layer by
 * recursing through its children.
 */
#include "core/OtherExtentions.h"

#include "engine/scene/Transform.h"

void OtherExtentions::SetActive(sk::Component& component, bool value) { component.GetGameObject().SetActive(value); }

void OtherExtentions::SetLayerRecursively(sk::GameObject& object, int layer) {
  object.SetLayer(layer);
  for (sk::Transform* child : object.GetTransform().Children()) SetLayerRecursively(child->GetGameObject(), layer);
}
