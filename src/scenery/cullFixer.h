#pragma once
// Lets a bent world keep what the bend brings into view. The curved-world shaders draw far
// geometry lower (or to the side) than it is, where the camera's real view would have culled
// it; on the camera's object this component makes the main camera cull with an almost flat-open
// view (179°) and draw with its real one.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

class cullFixer : public sk::Component {
 public:
  static constexpr float CullingFieldOfView = 179.0f;

  // The main camera's real field of view.
  float originalValue = 60.0f;

  void Start() override;
  void OnPreCull() override;
  void OnPreRender() override;

  static void Reflect(sk::Reflector<cullFixer>& r);
};
