#pragma once
// Base of the UI elements that draw (Text, UIImage): a colour, and whether the element
// catches pointers (RaycastTarget). Interactive elements tint their target graphic by state;
// the tint multiplies Color at drawing time, so the game's own colour stays as it set it.
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/device/UIQuad.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UIPlacement.h"

namespace sk {

class RectTransform;

class Graphic : public Component {
 public:
  sk::Color Color{1.0f};
  bool RaycastTarget = true;

  // The colour drawn: Color times the interaction tint.
  sk::Color DrawnColor() const { return Color * tint_; }
  void SetTint(sk::Color tint) { tint_ = tint; }
  sk::Color Tint() const { return tint_; }

  // Appends this element's quads for its placement on the screen.
  virtual void Populate(const UIPlacement& placement, std::vector<UIQuad>& out) const = 0;

  static void Reflect(Reflector<Graphic>& r);

 private:
  sk::Color tint_{1.0f};
};

}  // namespace sk
