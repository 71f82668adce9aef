/*
 * Registers Graphic and exposes its colour and raycast flag, leaving tint_ unreflected.
 */
#include "engine/ui/Graphic.h"

namespace sk {

SK_REGISTER_TYPE(Graphic);

void Graphic::Reflect(Reflector<Graphic>& r) {
  r.Field("Color", &Graphic::Color);
  r.Field("RaycastTarget", &Graphic::RaycastTarget);
}

}  // namespace sk
